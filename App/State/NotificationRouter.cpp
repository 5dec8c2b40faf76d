/*
 * Turns the user's response to a desktop notification into a signal for the application or an
 * answer to the console. Each response from the center starts a detached coroutine that runs
 * handleResponse(), which sends a click to open() and a button to performAction(). The router may
 * be deleted while any of them waits, so a QPointer is tested after a wait before the router is
 * touched again. A console call that fails ends in a new notification, which leads back to the
 * chat.
 */
#include "App/State/NotificationRouter.h"

#include "App/State/KeychainVault.h"
#include "App/State/Notifier.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QPointer>
#include <QtDebug>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The type must match exactly: a number is not turned into text, and a missing key gives nullopt.
// An empty string counts as present.
std::optional<QString> stringOf(const QVariantMap& info, const QString& key)
{
    const QVariant v = info.value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

QStringList stringsOf(const QVariantMap& info, const QString& key)
{
    const QVariant v = info.value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return {};
    QStringList strings;
    for (const QVariant& e : v.toList()) {
        // One foreign element empties the whole list. Skipping it would shift the later options,
        // and a button's number would then pick the wrong answer.
        if (e.typeId() != QMetaType::QString)
            return {};
        strings.append(e.toString());
    }
    return strings;
}

// The option number after the prefix: decimal digits only.
std::optional<qsizetype> optionIndex(QStringView rest)
{
    if (rest.isEmpty())
        return std::nullopt;
    // toLongLong() would also take a sign. Refusing "-1" here matters, because performAction()
    // checks the index only against the upper end of the list.
    for (QChar c : rest)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // Digits alone can still overflow 64 bits; ok is then false and no option is chosen.
    bool ok = false;
    const qsizetype n = rest.toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// A free function taking its arguments by value: they live in the coroutine's frame, so they
// outlast both the signal's reference and the router.
QCoro::Task<void> handleDetached(QPointer<NotificationRouter> router, NotificationResponse response)
{
    if (!router)
        co_return;
    // Copied before the response is moved away, as the signal at the end needs it.
    const QString identifier = response.requestIdentifier;
    auto handleResponseCall = router->handleResponse(std::move(response));
    co_await handleResponseCall;
    if (router)
        Q_EMIT router->responseHandled(identifier);
}

} // namespace

NotificationRouter::NotificationRouter(NotificationCenter* center, std::shared_ptr<CredentialsVault> vault,
                                       UrlSession* session, QObject* parent)
    : QObject(parent)
    , m_center(center)
    , m_vault(std::move(vault))
    , m_session(session)
{
    connect(center, &NotificationCenter::responded, this, [this](const NotificationResponse& response) {
        handleDetached(QPointer<NotificationRouter>(this), response);
    });
}

NotificationRouter::~NotificationRouter() = default;

NotificationRouter* NotificationRouter::shared()
{
    static NotificationRouter* shared = [] {
        Notifier* notifier = Notifier::shared();
        return new NotificationRouter(notifier->center(), std::make_shared<KeychainVault>(), UrlSession::quick(),
                                      notifier);
    }();
    return shared;
}

// A button needs both ids, otherwise it does nothing; a dismissal does nothing either. `action`
// may stay a reference, because `response` lives in the coroutine's frame.
QCoro::Task<void> NotificationRouter::handleResponse(NotificationResponse response)
{
    const std::optional<QString> sessionId = stringOf(response.userInfo, u"sessionId"_s);
    const std::optional<QString> requestId = stringOf(response.userInfo, u"requestId"_s);
    const QString& action = response.actionIdentifier;
    const bool tap = action == NotificationCenter::defaultAction;
    if (sessionId && requestId && !tap && action != NotificationCenter::dismissAction) {
        auto performActionCall =
            performAction(action, *sessionId, *requestId, stringsOf(response.userInfo, u"options"_s), response.text);
        co_await performActionCall;
        co_return;
    }
    if (tap)
        open(stringOf(response.userInfo, u"reportId"_s), sessionId);
}

// A report wins over a session when both are given. With neither, as after a click on the test
// notification, the application only comes to the front.
void NotificationRouter::open(std::optional<QString> reportId, std::optional<QString> sessionId)
{
    Q_EMIT activationRequested();
    if (reportId)
        Q_EMIT openReportRequested(*reportId);
    else if (sessionId)
        Q_EMIT openSessionRequested(*sessionId);
}

QCoro::Task<void> NotificationRouter::performAction(QString action, QString sessionId, QString requestId,
                                                    QStringList options, std::optional<QString> text)
{
    QPointer<NotificationRouter> self(this);
    NotificationCenter* center = m_center;
    // The keychain may wait for its unlock: the window stays live meanwhile.
    const std::shared_ptr<CredentialsVault> vault = m_vault;
    auto loading = vault->loadWithoutBlocking();
    const std::optional<RelayCredentials> credentials = co_await loading;
    // Without credentials the answer is dropped, and no failure notice is posted.
    if (!self || !credentials)
        co_return;
    // A client of its own: the answer must not wait behind the store's requests or touch its state.
    RelayAPI api(credentials->endpoint, credentials->token, m_session);
    // The text is carried out of the handlers because C++ allows no co_await inside a catch block;
    // the notice is sent below.
    QString failure;
    try {
        if (action == Notifier::allowAction) {
            auto allowCall = api.decide(sessionId, requestId, PermissionDecision::allow);
            co_await allowCall;
        } else if (action == Notifier::denyAction) {
            auto denyCall = api.decide(sessionId, requestId, PermissionDecision::deny);
            co_await denyCall;
        } else if (action == Notifier::replyAction) {
            // A missing or blank reply ends here, with no call and no notice.
            const QString answer = text.value_or(QString()).trimmed();
            if (answer.isEmpty())
                co_return;
            auto answerCall = api.answer(sessionId, requestId, answer);
            co_await answerCall;
        } else if (action.startsWith(Notifier::optionActionPrefix)) {
            const std::optional<qsizetype> n = optionIndex(QStringView(action).mid(Notifier::optionActionPrefix.size()));
            // The number is a zero-based index: "ZUVEX_OPTION_1" sends the second option. With two
            // options, "ZUVEX_OPTION_2" sends nothing.
            if (!n || *n >= options.size())
                co_return;
            auto optionCall = api.answer(sessionId, requestId, options[*n]);
            co_await optionCall;
        } else {
            co_return;
        }
        co_return;
    } catch (const RelayError& e) {
        failure = e.readableMessage();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = u"неизвестная ошибка"_s;
    }
    if (!self)
        co_return;
    // It carries the session but no request id, so handleResponse() can only open the chat from
    // it, not send an answer again.
    NotificationRequest notice{u"failed-"_s + requestId, {}};
    notice.content.title = u"Ответ не дошёл"_s;
    notice.content.body = u"Откройте разговор и ответьте там: "_s + failure;
    notice.content.userInfo = {{u"sessionId"_s, sessionId}};
    try {
        auto addCall = center->add(std::move(notice));
        co_await addCall;
    } catch (...) {
        // Nowhere left to tell the user.
    }
}

} // namespace zuvex
