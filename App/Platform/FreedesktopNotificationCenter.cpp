/*
 * Posts notifications to the desktop's service over D-Bus and turns the service's signals into
 * responses. add() sends a request, waits for the id the service assigns and files it in m_shown
 * and m_idByRequest; the signal slots look that id up and ignore one that is not filed. Since
 * add() is a coroutine, removals can run while it waits, and m_posting and m_epoch tell it about
 * them afterwards. An empty m_capabilities makes the next post ask the service what it can do
 * before sending.
 */
#include "App/Platform/FreedesktopNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <qcorodbuspendingcall.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

const auto kService = u"org.freedesktop.Notifications"_s;
const auto kPath = u"/org/freedesktop/Notifications"_s;
const auto kInterface = u"org.freedesktop.Notifications"_s;
// The freedesktop action key of the reply field (KDE's extension, also offered by others).
const auto kInlineReply = u"inline-reply"_s;

// The numbers are the protocol's own, received as the second argument of NotificationClosed, so
// they must not be renumbered.
enum CloseReason : uint { expired = 1, dismissedByUser = 2, closedByCall = 3 };

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QObject* parent)
    : NotificationCenter(parent)
{
    // The SLOT() texts have to match the slots declared in the class, argument types included. The
    // compiler does not check them; a mismatch shows only at run time, as a signal that never
    // arrives.
    auto bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, u"NotificationReplied"_s, this, SLOT(onNotificationReplied(uint, QString)));
    bus.connect(kService, kPath, kInterface, u"NotificationClosed"_s, this, SLOT(onNotificationClosed(uint, uint)));
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter() = default;

void FreedesktopNotificationCenter::setCategories(const QList<NotificationCategory>& categories)
{
    m_categories.clear();
    for (const NotificationCategory& c : categories)
        m_categories.insert(c.identifier, c);
}

QCoro::Task<bool> FreedesktopNotificationCenter::refreshCapabilities()
{
    // This object can be destroyed while the coroutine is suspended. After the wait, members may
    // be reached only through self, and only once it has been found non-null.
    QPointer<FreedesktopNotificationCenter> self(this);
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call(u"GetCapabilities"_s));
    const QDBusMessage reply = co_await pending;
    // On a failed call the earlier capabilities are left as they were.
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    const QStringList caps = reply.arguments().first().toStringList();
    self->m_capabilities = QSet<QString>(caps.begin(), caps.end());
    co_return true;
}

// The desktop has no permission to ask for: notifications can be shown exactly when a
// notification service answers on the session bus. Once it has answered, it is not asked again
// before every notification; a refused post makes the next one ask anew.
QCoro::Task<NotificationCenter::Authorization> FreedesktopNotificationCenter::authorization()
{
    if (!m_capabilities.isEmpty())
        co_return Authorization::authorized;
    auto refreshCapabilitiesCall = refreshCapabilities();
    const bool reachable = co_await refreshCapabilitiesCall;
    co_return reachable ? Authorization::authorized : Authorization::denied;
}

QCoro::Task<bool> FreedesktopNotificationCenter::requestAuthorization()
{
    auto refreshCapabilitiesCall = refreshCapabilities();
    co_return co_await refreshCapabilitiesCall;
}

QString FreedesktopNotificationCenter::bodyText(const NotificationContent& content, bool serverRendersMarkup)
{
    // Joined first and escaped afterwards, so the subtitle is covered as well: subtitle "a < b"
    // and body "done" become "a &lt; b", a line break and "done".
    const QString body = content.subtitle.isEmpty() ? content.body : content.subtitle + u'\n' + content.body;
    return serverRendersMarkup ? body.toHtmlEscaped() : body;
}

// The pointer leads into m_categories, so it holds only until the next setCategories(). An unknown
// category and an unknown action both give null.
const NotificationAction* FreedesktopNotificationCenter::findAction(const QString& category, const QString& identifier) const
{
    const auto it = m_categories.constFind(category);
    if (it == m_categories.constEnd())
        return nullptr;
    for (const NotificationAction& a : it->actions)
        if (a.identifier == identifier)
            return &a;
    return nullptr;
}

QCoro::Task<void> FreedesktopNotificationCenter::add(NotificationRequest request)
{
    QPointer<FreedesktopNotificationCenter> self(this);
    // Read before the first wait, so that a removeAll() running during any wait below is noticed,
    // the one for the capabilities included.
    const quint64 epoch = m_epoch;
    if (m_capabilities.isEmpty()) {
        auto refreshCapabilitiesCall = refreshCapabilities();
        co_await refreshCapabilitiesCall;
        if (!self)
            co_return;
    }
    const bool markup = m_capabilities.contains(u"body-markup"_s);
    const bool inlineReply = m_capabilities.contains(u"inline-reply"_s);
    const NotificationContent& content = request.content;

    const QString body = bodyText(content, markup);

    // The protocol wants a flat list of alternating keys and labels. The key "default" stands for
    // activating the notification itself.
    QStringList actions{u"default"_s, u"Открыть"_s};
    QVariantMap hints;
    QString inlineReplyAction;
    if (m_capabilities.contains(u"actions"_s)) {
        for (const NotificationAction& a : m_categories.value(content.categoryIdentifier).actions) {
            // The service has a single inline reply field, so the first text action takes it.
            // Further text actions, or all of them when the service has no such field, become
            // ordinary buttons; pressing one leads to replyRequested in onActionInvoked().
            if (a.textInput && inlineReply && inlineReplyAction.isEmpty()) {
                inlineReplyAction = a.identifier;
                actions << kInlineReply << a.title;
                hints.insert(u"x-kde-reply-placeholder-text"_s, a.textInputPlaceholder);
                hints.insert(u"x-kde-reply-submit-button-text"_s, a.textInputButton);
            } else {
                actions << a.identifier << a.title;
            }
        }
    }
    const bool urgent = content.criticalSound || content.interruption == NotificationContent::Interruption::timeSensitive;
    // The protocol defines this hint as a byte, hence the uchar: a plain int would be sent as a
    // different D-Bus type. 2 is critical, 1 is normal.
    hints.insert(u"urgency"_s, QVariant::fromValue(uchar(urgent ? 2 : 1)));
    hints.insert(u"sound-name"_s, content.criticalSound ? u"dialog-warning"_s : u"message-new-instant"_s);
    if (!QGuiApplication::desktopFileName().isEmpty())
        hints.insert(u"desktop-entry"_s, QGuiApplication::desktopFileName());

    // An id sent here makes the service replace that notification; 0 asks for a new one. If "chat"
    // is on screen as 7, posting "chat" again sends 7.
    const uint replaces = m_idByRequest.value(request.identifier, 0);
    // Entered before the message goes out, so a remove() during the wait finds it and sets it to
    // true.
    m_posting.insert(request.identifier, false);
    QDBusMessage message = call(u"Notify"_s);
    message << QCoreApplication::applicationName() << replaces << QString() << content.title << body << actions
            << hints << int(-1);
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    // Reads the mark and clears it in one step. After a removeAll() the map has been emptied and
    // this yields false, which is why the epoch is compared too.
    const bool withdrawn = self->m_posting.take(request.identifier);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // Nothing has been filed for this post yet, so only the capabilities need resetting. The
        // exception reaches whoever awaits the task.
        self->m_capabilities.clear();
        throw std::runtime_error("the notification service refused the notification");
    }
    const uint id = reply.arguments().first().toUInt();
    if (self->m_epoch != epoch || withdrawn) {
        // Withdrawn while the service was showing it: it must not stay, nor answer.
        QDBusMessage close = call(u"CloseNotification"_s);
        close << id;
        QDBusConnection::sessionBus().asyncCall(close);
        co_return;
    }
    // From here on, signals with this id find their notification. When the service kept the id of
    // a replaced one, the insert overwrites the old entry, and responses carry the new userInfo.
    self->m_shown.insert(id, {request.identifier, content.categoryIdentifier, content.userInfo, inlineReplyAction});
    self->m_idByRequest.insert(request.identifier, id);
}

void FreedesktopNotificationCenter::removeAll()
{
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        QDBusMessage message = call(u"CloseNotification"_s);
        message << it.key();
        QDBusConnection::sessionBus().asyncCall(message);
    }
    // The entries go at once instead of waiting for the service to confirm. The NotificationClosed
    // signals that follow find no entry and produce no response.
    m_shown.clear();
    m_idByRequest.clear();
    m_awaitingReply.clear();
    m_posting.clear();
    ++m_epoch;
}

void FreedesktopNotificationCenter::remove(const QString& identifier)
{
    // A post still under way has no id to close, so it is only marked, and add() closes it once
    // the id arrives. The function then goes on, because an earlier notification with the same
    // identifier may still be on screen.
    if (const auto posting = m_posting.find(identifier); posting != m_posting.end())
        *posting = true;
    const auto it = m_idByRequest.find(identifier);
    if (it == m_idByRequest.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    const uint id = *it;
    m_idByRequest.erase(it);
    m_shown.remove(id);
    m_awaitingReply.remove(identifier);
    QDBusMessage message = call(u"CloseNotification"_s);
    message << id;
    QDBusConnection::sessionBus().asyncCall(message);
}

void FreedesktopNotificationCenter::respond(const NotificationResponse& response)
{
    // remove() reports whether the identifier was waiting and takes it out in the same step, so a
    // second answer to the same request stops here.
    if (!m_awaitingReply.remove(response.requestIdentifier))
        return;
    Q_EMIT responded(response);
}

void FreedesktopNotificationCenter::onActionInvoked(uint id, const QString& actionKey)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd() || actionKey == kInlineReply)
        return;
    // Taken as a copy, because a receiver of the signals below may call remove() or removeAll()
    // and delete the entry while they are being emitted.
    const Shown shown = *it;
    NotificationResponse response{actionKey == u"default"_s ? defaultAction : actionKey, std::nullopt,
                                  shown.requestIdentifier, shown.userInfo};
    if (actionKey != u"default"_s) {
        const NotificationAction* action = findAction(shown.categoryIdentifier, actionKey);
        if (!action)
            return; // a key we never offered
        if (action->textInput) {
            // Registered before the signal goes out: a directly connected receiver may call
            // respond() while the signal is still being emitted, and that answer would otherwise
            // be dropped.
            m_awaitingReply.insert(shown.requestIdentifier);
            Q_EMIT replyRequested(response);
            return;
        }
    }
    Q_EMIT responded(response);
}

void FreedesktopNotificationCenter::onNotificationReplied(uint id, const QString& text)
{
    // The stored action is empty unless add() offered an inline field, so text for a notification
    // without one is ignored.
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd() || it->inlineReplyAction.isEmpty())
        return;
    Q_EMIT responded({it->inlineReplyAction, text, it->requestIdentifier, it->userInfo});
}

void FreedesktopNotificationCenter::onNotificationClosed(uint id, uint reason)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd())
        return;
    const Shown shown = *it;
    m_shown.erase(it);
    // The identifier may already belong to a newer notification. If "chat" moved from id 5 to id
    // 9, the closing of 5 must leave the entry for 9 in place.
    if (m_idByRequest.value(shown.requestIdentifier) == id)
        m_idByRequest.remove(shown.requestIdentifier);
    // Only a dismissal by the user is reported; expiry and closing by call just clear the records.
    if (reason == dismissedByUser)
        Q_EMIT responded({dismissAction, std::nullopt, shown.requestIdentifier, shown.userInfo});
}

} // namespace zuvex
