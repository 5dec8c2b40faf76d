#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zuvex {

//! The application's in-process notifications: a name and an optional user info, posted on one
//! centre for the process and heard by whoever listens for the name. GUI thread only.
class AppNotifications final : public QObject
{
    Q_OBJECT

public:
    explicit AppNotifications(QObject* parent = nullptr);

    //! The process's default centre.
    static AppNotifications* defaultCenter();

    void post(const QString& name, const QVariantMap& userInfo = {});

    //! "sessionId": a chat the user clicked a system notification about.
    static inline const QString openSession = QStringLiteral("zuvex.open.session");
    //! "reportId": a report the user clicked a system notification about.
    static inline const QString openReport = QStringLiteral("zuvex.open.report");
    static inline const QString newTab = QStringLiteral("zuvex.new.tab");
    static inline const QString showProjects = QStringLiteral("zuvex.show.projects");

Q_SIGNALS:
    void posted(const QString& name, const QVariantMap& userInfo);
};

} // namespace zuvex
