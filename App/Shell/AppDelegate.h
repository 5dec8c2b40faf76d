#pragma once

#include <QObject>
#include <QPointer>

namespace zuvex {

class NotificationRouter;
class Notifier;

//! The application's launch wiring: the router answers the desktop's notification responses, the
//! notifier registers its categories, and it learns whether the application is in front.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    //! Neither is owned; both outlive the delegate.
    AppDelegate(Notifier* notifier, NotificationRouter* router, QObject* parent = nullptr);

    //! Runs once, when the event loop has started.
    void didFinishLaunching();
    //! The application came to the front or left it.
    void setActive(bool active);

private:
    QPointer<Notifier> m_notifier;
    QPointer<NotificationRouter> m_router;
    bool m_launched = false;
};

} // namespace zuvex
