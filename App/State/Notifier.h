#pragma once

#include "App/Platform/NotificationCenter.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Support/Json.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

class Preferences;

//! Turns the chats' reports into desktop notifications, gated by the kind switches, the muted
//! projects and the quiet hours under the "zuvex.notify." preferences. Lives on the GUI thread.
class Notifier final : public QObject
{
    Q_OBJECT

public:
    enum class Kind { done, attention, report, limit, steps };
    static constexpr Kind allKinds[] = {Kind::done, Kind::attention, Kind::report, Kind::limit, Kind::steps};

    //! The project of the tab showing a chat; set by the workspace once it is linked.
    using ProjectLookup = std::function<std::optional<QString>(const QString& sessionId)>;
    using Now = std::function<QDateTime()>;

    //! Neither argument is owned; both outlive the notifier.
    Notifier(NotificationCenter* center, Preferences* preferences, QObject* parent = nullptr);
    ~Notifier() override;

    //! The process's notifier over the desktop's notification service and preferences.
    static Notifier* shared();

    NotificationCenter* center() const { return m_center; }
    Preferences* preferences() const { return m_preferences; }

    const std::optional<QString>& visibleSessionId() const { return m_visibleSessionId; }
    void setVisibleSessionId(std::optional<QString> id) { m_visibleSessionId = std::move(id); }
    bool appIsActive() const { return m_appIsActive; }
    void setAppIsActive(bool active) { m_appIsActive = active; }
    bool asked() const { return m_asked; }
    //! Links the workspace; an empty lookup unlinks it, and every chat then has no known project.
    void setRouterWorkspace(ProjectLookup lookup) { m_routerWorkspace = std::move(lookup); }
    //! The wall clock of the identifiers and the quiet hours.
    void setNow(Now now) { m_now = std::move(now); }

    void registerCategories();
    void notifyFinished(const SessionController::Finish& finish);
    void notifyAttention(const SessionController::Attention& attention);
    //! The chat's requests still waiting for an answer: the attention notifications of its other
    //! requests are withdrawn, their request settled (answered here, in the notification or on
    //! another device), so that their buttons answer nothing more.
    void settle(const QString& sessionId, const QSet<QString>& pendingRequestIds);
    void sendTest();
    QCoro::Task<bool> requestAuthorizationIfNeeded();
    QCoro::Task<bool> isDeniedBySystem();
    //! Closes every notification shown so far and forgets what they carry (at sign-out), so that
    //! no button answers with another sign-in's credentials.
    void withdrawAll();

    std::optional<QString> projectId(const QString& sessionId) const;

    static QString kindValue(Kind kind);
    static std::optional<Kind> kind(QStringView value);
    static QString switchKey(Kind kind);

    static bool isEnabled(Kind kind, const Preferences& preferences);
    static bool isQuiet(const QDateTime& at, const Preferences& preferences);
    static bool shouldNotify(Kind kind, const std::optional<QString>& projectId, const QDateTime& now,
                             const Preferences& preferences);
    static void setProjectMuted(const QString& projectId, bool muted, Preferences& preferences);

    static inline const QString mutedProjectsKey = QStringLiteral("zuvex.notify.mutedProjects");
    static inline const QString quietKey = QStringLiteral("zuvex.notify.quiet");
    static inline const QString quietFromKey = QStringLiteral("zuvex.notify.quietFrom");
    static inline const QString quietToKey = QStringLiteral("zuvex.notify.quietTo");
    static inline const QString wakeForAttentionKey = QStringLiteral("zuvex.notify.wakeForAttention");

    static inline const QString doneCategory = QStringLiteral("ZUVEX_DONE");
    static inline const QString askCategory = QStringLiteral("ZUVEX_ASK");
    static inline const QString permissionCategory = QStringLiteral("ZUVEX_PERMISSION");
    static inline const QString reportCategory = QStringLiteral("ZUVEX_REPORT");
    static inline const QString replyAction = QStringLiteral("ZUVEX_REPLY");
    static inline const QString optionActionPrefix = QStringLiteral("ZUVEX_OPTION_");
    static inline const QString allowAction = QStringLiteral("ZUVEX_ALLOW");
    static inline const QString denyAction = QStringLiteral("ZUVEX_DENY");

    //! The four categories with their buttons, in registration order.
    static QList<NotificationCategory> categories();

private:
    void post(QString title, QString subtitle, QString body, bool critical, QString category, QVariantMap userInfo,
              QString identifier);
    static QCoro::Task<void> deliver(QPointer<Notifier> self, NotificationRequest request);
    bool inFront(const QString& sessionId) const;
    QString nowSeconds() const;

    NotificationCenter* m_center;
    Preferences* m_preferences;
    std::optional<QString> m_visibleSessionId;
    bool m_appIsActive = false;
    bool m_asked = false;
    ProjectLookup m_routerWorkspace;
    Now m_now;
    quint64 m_epoch = 0; //!< grows at every withdrawAll()
    //! The attention notifications posted, request id to session id, until settled.
    QHash<QString, QString> m_attention;
};

template<>
struct JsonEnum<Notifier::Kind>
{
    static constexpr JsonEnumCase<Notifier::Kind> cases[] = {
        {Notifier::Kind::done, "done"},
        {Notifier::Kind::attention, "attention"},
        {Notifier::Kind::report, "report"},
        {Notifier::Kind::limit, "limit"},
        {Notifier::Kind::steps, "steps"},
    };
};

} // namespace zuvex
