#pragma once

#include "App/Platform/NotificationCenter.h"

#include <QMap>
#include <QSet>

namespace zuvex {

//! System notifications through the freedesktop Notifications service on the session bus.
//! Only notifications this object posted are acted on: a response is matched by the id the
//! service gave us, never by anything the notification carries.
class FreedesktopNotificationCenter final : public NotificationCenter
{
    Q_OBJECT

public:
    explicit FreedesktopNotificationCenter(QObject* parent = nullptr);
    ~FreedesktopNotificationCenter() override;

    void setCategories(const QList<NotificationCategory>& categories) override;
    QCoro::Task<Authorization> authorization() override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<void> add(NotificationRequest request) override;
    //! Also forgets the replies asked for, and closes what is still being posted once it shows.
    void removeAll() override;
    void remove(const QString& identifier) override;
    //! Only a reply this center asked for (replyRequested), once, and not after removeAll().
    void respond(const NotificationResponse& response) override;

    //! The body as sent: the subtitle leads (the protocol has none), markup escaped where the
    //! service would render it, since agent text may carry markup.
    static QString bodyText(const NotificationContent& content, bool serverRendersMarkup);

    //! What the service said it can do (e.g. "actions", "body-markup", "inline-reply").
    QSet<QString> capabilities() const { return m_capabilities; }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationReplied(uint id, const QString& text);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Shown
    {
        QString requestIdentifier;
        QString categoryIdentifier;
        QVariantMap userInfo;
        QString inlineReplyAction; // the text-input action the service takes inline, if any
    };

    QCoro::Task<bool> refreshCapabilities();
    const NotificationAction* findAction(const QString& category, const QString& identifier) const;

    QMap<QString, NotificationCategory> m_categories;
    QSet<QString> m_capabilities;
    QMap<uint, Shown> m_shown;
    QMap<QString, uint> m_idByRequest;
    //! Posts waiting for the service's answer, by request identifier; true once withdrawn.
    QMap<QString, bool> m_posting;
    //! Request identifiers whose reply the application is asking the user for.
    QSet<QString> m_awaitingReply;
    //! Grows at every removeAll(), so a post still waiting for the service knows it is withdrawn.
    quint64 m_epoch = 0;
};

} // namespace zuvex
