/*
 * Decides which chat reports become desktop notifications, builds them and hands them to the
 * notification center. The notify methods drop a report whose chat is in front or which the
 * preferences hold back; post() then fills in the content, and deliver() obtains the permission to
 * show it. Asking may take a while, so deliver() afterwards checks two pieces of shared state
 * again: m_epoch, which withdrawAll() raises, and m_attention, from which settle() takes requests
 * that no longer wait. An attention request must therefore be in m_attention before it is posted.
 */
#include "App/State/Notifier.h"

#include "App/Platform/FreedesktopNotificationCenter.h"
#include "App/Platform/Preferences.h"
#include "ZuvexCore/Support/Logging.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

const QString kSeparator = u" \u00B7 "_s;

NotificationAction button(QString identifier, QString title, bool destructive = false)
{
    NotificationAction a;
    a.identifier = std::move(identifier);
    a.title = std::move(title);
    a.destructive = destructive;
    return a;
}

} // namespace

Notifier::Notifier(NotificationCenter* center, Preferences* preferences, QObject* parent)
    : QObject(parent)
    , m_center(center)
    , m_preferences(preferences)
    , m_now([] { return QDateTime::currentDateTime(); })
{
}

Notifier::~Notifier() = default;

Notifier* Notifier::shared()
{
    // The center has to exist before the notifier that takes it, so it gets its parent afterwards
    // and is then deleted along with the notifier.
    static Notifier* shared = [] {
        auto* center = new FreedesktopNotificationCenter();
        auto* notifier = new Notifier(center, Preferences::shared());
        center->setParent(notifier);
        return notifier;
    }();
    return shared;
}

QString Notifier::kindValue(Kind kind)
{
    return json::enumToWire(kind);
}

std::optional<Notifier::Kind> Notifier::kind(QStringView value)
{
    return json::enumFromWire<Kind>(value);
}

// The kind's wire name is part of the key: Kind::done is kept under "zuvex.notify.done". Changing
// a name in JsonEnum would lose the user's saved switch.
QString Notifier::switchKey(Kind kind)
{
    return u"zuvex.notify."_s + kindValue(kind);
}

QList<NotificationCategory> Notifier::categories()
{
    NotificationAction reply = button(replyAction, u"Ответить"_s);
    reply.textInput = true;
    reply.textInputButton = u"Отправить"_s;
    reply.textInputPlaceholder = u"Ваш ответ агенту"_s;
    QList<NotificationAction> ask{reply};
    // Identifiers count from 0 and titles from 1: the button titled "Вариант 1" is
    // "ZUVEX_OPTION_0", which the router uses as an index into the options. The three buttons
    // match the three options notifyAttention() keeps.
    for (int n = 1; n <= 3; ++n)
        ask.append(button(optionActionPrefix + QString::number(n - 1), u"Вариант "_s + QString::number(n)));
    return {
        {doneCategory, {}},
        {askCategory, ask},
        {permissionCategory, {button(allowAction, u"Разрешить"_s), button(denyAction, u"Отклонить"_s, true)}},
        {reportCategory, {}},
    };
}

void Notifier::registerCategories()
{
    m_center->setCategories(categories());
}

bool Notifier::isEnabled(Kind kind, const Preferences& preferences)
{
    // A switch the user has not touched counts as on, except for steps.
    return preferences.boolValue(switchKey(kind)).value_or(kind != Kind::steps);
}

// Quiet hours are on by default, from 23 to 8. Only the local hour counts, so 22:59 is not yet
// quiet.
bool Notifier::isQuiet(const QDateTime& at, const Preferences& preferences)
{
    if (!preferences.boolValue(quietKey).value_or(true))
        return false;
    const qint64 from = preferences.intValue(quietFromKey).value_or(23);
    const qint64 to = preferences.intValue(quietToKey).value_or(8);
    const int hour = at.toLocalTime().time().hour();
    // The span crosses midnight: from 23 to 8, the hours 23 and 3 are quiet, and 8 is not.
    if (to < from)
        return hour >= from || hour < to;
    // Within one day, from 13 to 15 makes 13 and 14 quiet. Equal ends leave no quiet hour at all.
    return from <= hour && hour < to;
}

// The kind's switch and a muted project are final. Quiet hours let only attention through, and
// only while its wake preference is on, which is the default. A chat without a known project
// cannot be muted.
bool Notifier::shouldNotify(Kind kind, const std::optional<QString>& projectId, const QDateTime& now,
                            const Preferences& preferences)
{
    if (!isEnabled(kind, preferences))
        return false;
    if (projectId && preferences.stringListValue(mutedProjectsKey).value_or(QStringList()).contains(*projectId))
        return false;
    if (!isQuiet(now, preferences))
        return true;
    return kind == Kind::attention && preferences.boolValue(wakeForAttentionKey).value_or(true);
}

void Notifier::setProjectMuted(const QString& projectId, bool muted, Preferences& preferences)
{
    QStringList ids = preferences.stringListValue(mutedProjectsKey).value_or(QStringList());
    ids.removeDuplicates();
    if (muted && !ids.contains(projectId))
        ids.append(projectId);
    else if (!muted)
        ids.removeAll(projectId);
    // Written back in every case, so duplicates in the saved list go even when the project's own
    // state does not change.
    preferences.setStringList(mutedProjectsKey, ids);
}

std::optional<QString> Notifier::projectId(const QString& sessionId) const
{
    return m_routerWorkspace ? m_routerWorkspace(sessionId) : std::nullopt;
}

bool Notifier::inFront(const QString& sessionId) const
{
    // With no visible chat the optional is empty and equals no id, so nothing counts as in front.
    return m_appIsActive && m_visibleSessionId == sessionId;
}

QString Notifier::nowSeconds() const
{
    return QString::number(m_now().toSecsSinceEpoch());
}

void Notifier::notifyFinished(const SessionController::Finish& finish)
{
    if (inFront(finish.sessionId))
        return;
    const std::optional<QString> project = projectId(finish.sessionId);
    if (!shouldNotify(Kind::done, project, m_now(), *m_preferences))
        return;
    QString status = finish.failed ? u"Прервалось"_s : u"Готово"_s;
    if (project)
        status += kSeparator + *project;
    // The time in the identifier keeps a chat's later finish apart from its earlier one, unless
    // both fall within the same second.
    post(finish.title, status, finish.summary, finish.failed, doneCategory, {{u"sessionId"_s, finish.sessionId}},
         u"finish-"_s + finish.sessionId + u'-' + nowSeconds());
}

void Notifier::notifyAttention(const SessionController::Attention& attention)
{
    if (inFront(attention.sessionId))
        return;
    if (!shouldNotify(Kind::attention, projectId(attention.sessionId), m_now(), *m_preferences))
        return;
    // Cut once, for both the numbered text and userInfo, so the number shown, the button and the
    // option sent agree.
    const QStringList options = attention.options.mid(0, 3);
    QString title, body = attention.text, category;
    if (attention.kind == SessionController::Attention::Kind::permission) {
        title = u"Нужно разрешение · "_s + attention.title;
        category = permissionCategory;
    } else {
        title = u"Агент спрашивает · "_s + attention.title;
        category = askCategory;
        if (!options.isEmpty()) {
            // Options "Да" and "Нет" add the line "1. Да  2. Нет" below the question.
            QStringList numbered;
            for (qsizetype i = 0; i < options.size(); ++i)
                numbered.append(QString::number(i + 1) + u". "_s + options[i]);
            body += u'\n' + numbered.join(u"  "_s);
        }
    }
    // Must come before post(): deliver() drops an attention notification whose request is not
    // found here.
    m_attention.insert(attention.requestId, attention.sessionId);
    post(title, QString(), body, false, category,
         {{u"sessionId"_s, attention.sessionId}, {u"requestId"_s, attention.requestId}, {u"options"_s, options}},
         u"attention-"_s + attention.requestId);
}

void Notifier::settle(const QString& sessionId, const QSet<QString>& pendingRequestIds)
{
    // erase() already returns the next entry, so the iterator advances by itself only when nothing
    // is removed. An empty pending set withdraws all of this session's entries; other sessions
    // keep theirs.
    for (auto it = m_attention.begin(); it != m_attention.end();) {
        if (it.value() == sessionId && !pendingRequestIds.contains(it.key())) {
            m_center->remove(u"attention-"_s + it.key());
            it = m_attention.erase(it);
        } else {
            ++it;
        }
    }
}

// Skips the switches, the quiet hours and the chat in front, but deliver() still needs the
// system's permission.
void Notifier::sendTest()
{
    post(u"ZUVEX AI · пробное уведомление"_s, QString(),
         u"Так приходит «работа закончена»: итог одной строкой, нажатие открывает разговор."_s, false, doneCategory, {},
         u"test-"_s + nowSeconds());
}

void Notifier::post(QString title, QString subtitle, QString body, bool critical, QString category,
                    QVariantMap userInfo, QString identifier)
{
    NotificationContent content;
    content.title = std::move(title);
    content.subtitle = std::move(subtitle);
    content.body = std::move(body);
    content.criticalSound = critical;
    // Read before `category` is moved away below; likewise the thread is taken from `userInfo`
    // before that is moved. Notifications of one chat share its id as their thread.
    content.interruption = category == doneCategory ? NotificationContent::Interruption::active
                                                    : NotificationContent::Interruption::timeSensitive;
    content.categoryIdentifier = std::move(category);
    const QVariant thread = userInfo.value(u"sessionId"_s);
    content.threadIdentifier = thread.typeId() == QMetaType::QString ? thread.toString() : u"zuvex"_s;
    content.userInfo = std::move(userInfo);
    deliver(QPointer<Notifier>(this), {std::move(identifier), std::move(content)});
}

// Static with a QPointer, since the notifier may be deleted during either wait. The request is
// held by value in the coroutine's frame.
QCoro::Task<void> Notifier::deliver(QPointer<Notifier> self, NotificationRequest request)
{
    // Started from a report or a button: nothing may escape to the event loop.
    try {
        if (!self)
            co_return;
        // Taken before the wait: if it is 4 here and withdrawAll() makes it 5 meanwhile, the
        // request is dropped.
        const quint64 epoch = self->m_epoch;
        auto requestAuthorizationIfNeededCall = self->requestAuthorizationIfNeeded();
        const bool allowed = co_await requestAuthorizationIfNeededCall;
        // Withdrawn (signed out) while asking: it belongs to a sign-in that is over.
        if (!allowed || !self || self->m_epoch != epoch)
            co_return;
        // Settled while asking: there is nothing left to answer.
        const QString attention = u"attention-"_s;
        // "attention-r7" looks up "r7". Other identifiers are not checked.
        if (request.identifier.startsWith(attention) && !self->m_attention.contains(request.identifier.mid(attention.size())))
            co_return;
        auto addCall = self->m_center->add(std::move(request));
        co_await addCall;
    } catch (const std::exception& e) {
        qCDebug(notificationLog).noquote() << u"ZUVEX AI: уведомление не показано: "_s + QString::fromUtf8(e.what());
    } catch (...) {
    }
}

QCoro::Task<bool> Notifier::requestAuthorizationIfNeeded()
{
    QPointer<Notifier> self(this);
    NotificationCenter* center = m_center;
    auto authorizationCall = center->authorization();
    const NotificationCenter::Authorization status = co_await authorizationCall;
    if (!self)
        co_return false;
    if (status == NotificationCenter::Authorization::authorized)
        co_return true;
    if (status != NotificationCenter::Authorization::notDetermined || m_asked)
        co_return false;
    // Set before the wait, so that a call arriving while the user is being asked does not ask
    // again. The notifier asks at most once in its lifetime.
    m_asked = true;
    try {
        auto requestAuthorizationCall = center->requestAuthorization();
        co_return co_await requestAuthorizationCall;
    } catch (...) {
        // A failure to ask counts as a refusal.
        co_return false;
    }
}

// A permission not yet decided is not a denial. No member is touched after the wait, so no guard
// is needed.
QCoro::Task<bool> Notifier::isDeniedBySystem()
{
    NotificationCenter* center = m_center;
    auto authorizationCall = center->authorization();
    const NotificationCenter::Authorization status = co_await authorizationCall;
    co_return status == NotificationCenter::Authorization::denied;
}

void Notifier::withdrawAll()
{
    // removeAll() cannot reach a notification still waiting for permission; the new epoch makes
    // deliver() drop it.
    ++m_epoch;
    m_attention.clear();
    m_center->removeAll();
}

} // namespace zuvex
