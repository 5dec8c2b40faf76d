#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>

#include <optional>

namespace zuvex {

struct NotificationAction
{
    QString identifier;
    QString title;
    bool destructive = false;
    bool textInput = false; //!< asks for a typed reply
    QString textInputButton;
    QString textInputPlaceholder;
};

struct NotificationCategory
{
    QString identifier;
    QList<NotificationAction> actions;
};

struct NotificationContent
{
    enum class Interruption { active, timeSensitive };

    QString title;
    QString subtitle;
    QString body;
    QString categoryIdentifier;
    QVariantMap userInfo;
    bool criticalSound = false;
    Interruption interruption = Interruption::active;
    QString threadIdentifier;
};

struct NotificationRequest
{
    QString identifier;
    NotificationContent content;
};

struct NotificationResponse
{
    QString actionIdentifier; //!< an action's identifier, or defaultAction / dismissAction
    std::optional<QString> text; //!< the typed reply of a text-input action
    QString requestIdentifier;
    QVariantMap userInfo;
};

//! The desktop's notification service: categories of buttons, posting, and the user's responses.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    enum class Authorization { notDetermined, denied, authorized };

    static inline const QString defaultAction = QStringLiteral("default");
    static inline const QString dismissAction = QStringLiteral("dismiss");

    using QObject::QObject;

    virtual void setCategories(const QList<NotificationCategory>& categories) = 0;
    virtual QCoro::Task<Authorization> authorization() = 0;
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    //! Shows the notification at once, replacing one with the same identifier; throws on failure.
    virtual QCoro::Task<void> add(NotificationRequest request) = 0;
    //! Withdraws every notification this process has shown and forgets their data.
    virtual void removeAll() = 0;
    //! Withdraws the notification with this identifier, also one still being posted.
    virtual void remove(const QString& identifier) = 0;

Q_SIGNALS:
    //! The user clicked, dismissed, pressed a button of or replied to one of our notifications.
    void responded(const zuvex::NotificationResponse& response);
    //! A reply button was pressed where the service cannot take text inline: the application asks
    //! for the text itself and calls respond() with it.
    void replyRequested(const zuvex::NotificationResponse& response);

public:
    //! Delivers a response completed by the application (a reply typed in its own dialog).
    virtual void respond(const NotificationResponse& response) { Q_EMIT responded(response); }
};

//! Keeps everything in memory; tests read what was posted and play the user's part.
class MemoryNotificationCenter final : public NotificationCenter
{
    Q_OBJECT

public:
    using NotificationCenter::NotificationCenter;

    void setCategories(const QList<NotificationCategory>& c) override { categories = c; }
    QCoro::Task<Authorization> authorization() override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<void> add(NotificationRequest request) override;
    void removeAll() override { shown.clear(); }
    void remove(const QString& identifier) override
    {
        removed.append(identifier);
        shown.removeIf([&](const NotificationRequest& r) { return r.identifier == identifier; });
    }

    //! Plays a response to a posted notification, as the desktop would.
    void act(const QString& requestIdentifier, const QString& actionIdentifier, std::optional<QString> text = {});

    Authorization status = Authorization::authorized;
    bool grantOnRequest = true;
    bool failPosting = false;
    int authorizationRequests = 0;
    QList<NotificationCategory> categories;
    QList<NotificationRequest> posted;
    QList<NotificationRequest> shown;
    QStringList removed;
};

} // namespace zuvex
