#include "ZuvexCore/V2/Demo/MockV2.h"

#include "ZuvexCore/V2/Demo/DemoText.h"

#include <QFile>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

const QString MockV2::allAccounts = u"all"_s;
const QString MockV2::fixturesResource = u":/zuvex/fixtures-v2.json"_s;

namespace {

NotifySettings initialNotify()
{
    NotifySettings s;
    s.kinds = NotifySettings::Kinds{true, true, true, true};
    s.followPresence = true;
    s.skipIphoneOnMac = true;
    return s;
}

template<class T>
std::optional<T> firstById(const QList<T>& list, const QString& id)
{
    for (const T& item : list)
        if (item.id == id)
            return item;
    return std::nullopt;
}

template<class T>
T foundOr(std::optional<T> item, const QString& word)
{
    if (!item)
        demo::fail(u"not_found"_s, word + u" не найден"_s);
    return std::move(*item);
}

MailMessage listed(MailMessage m)
{
    m.to.reset();
    m.body.reset();
    m.files.reset();
    return m;
}

} // namespace

MockV2Data::MockV2Data(const Fixtures& fixtures)
    : projects(fixtures.projects), features(fixtures.features), todos(fixtures.todos), decisions(fixtures.decisions),
      background(fixtures.background), usage(fixtures.usage), notify(initialNotify()), personal(fixtures)
{
    for (Feature& f : features)
        if (!f.messages.isEmpty())
            f.leadSessionId = u"lead-"_s + f.id;
}

void MockV2Data::moveFeature(const QString& id, qint64 position)
{
    qsizetype from = -1;
    for (qsizetype i = 0; i < features.size() && from < 0; ++i)
        if (features.at(i).id == id)
            from = i;
    if (from < 0)
        return;
    const Feature moved = features.takeAt(from);
    QList<qsizetype> group;
    for (qsizetype i = 0; i < features.size(); ++i)
        if (features.at(i).projectId == moved.projectId && features.at(i).state == moved.state)
            group.append(i);
    qsizetype at = features.size();
    const qint64 wanted = std::max<qint64>(position, 0);
    if (wanted < group.size())
        at = group.at(qsizetype(wanted));
    else if (!group.isEmpty())
        at = group.last() + 1;
    features.insert(at, moved);
}

std::optional<Feature> MockV2Data::sessionFeature(const QString& sessionId) const
{
    for (const Feature& f : features) {
        if (f.leadSessionId == sessionId)
            return f;
        for (const FeatureTask& t : f.tasks)
            if (t.sessionId == sessionId)
                return f;
    }
    return std::nullopt;
}

MockV2::MockV2(Fixtures fixtures, WallClock clock)
    : m_fixtures(std::move(fixtures)),
      m_state(std::make_shared<MockV2Box>(
          MockV2Data(m_fixtures), clock ? std::move(clock) : WallClock([] { return QDateTime::currentDateTimeUtc(); })))
{
}

MockV2 MockV2::load(WallClock clock)
{
    return MockV2(loadFixtures(), std::move(clock));
}

Fixtures MockV2::loadFixtures(const QString& resource)
{
    QFile file(resource);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        demo::fail(u"no_fixtures"_s, u"в пакете нет fixtures-v2.json"_s);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        demo::fail(u"no_fixtures"_s, u"в пакете нет fixtures-v2.json"_s);
    return json::decodeBytes<Fixtures>(bytes);
}

QDateTime MockV2::now() const
{
    return m_state->clock().toUTC();
}

QString MockV2::todayString() const
{
    const QTimeZone moscow("Europe/Moscow");
    const QDateTime at = now();
    return (moscow.isValid() ? at.toTimeZone(moscow) : at.toLocalTime()).toString(u"yyyy-MM-dd"_s);
}

QString MockV2::nowStamp() const
{
    const QDateTime at = now();
    return QDateTime(at.date(), QTime(at.time().hour(), at.time().minute(), at.time().second()), Qt::UTC)
        .toString(Qt::ISODate);
}

Capabilities MockV2::capabilities() const
{
    return m_fixtures.capabilities;
}

Today MockV2::today() const
{
    return m_fixtures.today;
}

ProjectListResponse MockV2::projects() const
{
    return locked([](const MockV2Data& d) {
        ProjectListResponse list;
        for (const ProjectDetail& p : d.projects)
            list.projects.append(p.summary());
        return list;
    });
}

ProjectDetail MockV2::project(const QString& id) const
{
    return foundOr(locked([&](const MockV2Data& d) { return firstById(d.projects, id); }), u"проект"_s);
}

FeatureListResponse MockV2::features(const std::optional<QString>& projectId, std::optional<FeatureState> state) const
{
    return locked([&](const MockV2Data& d) {
        FeatureListResponse list;
        for (const Feature& f : d.features)
            if ((!projectId || f.projectId == *projectId) && (!state || f.state == *state))
                list.features.append(f);
        return list;
    });
}

Feature MockV2::feature(const QString& id) const
{
    return foundOr(locked([&](const MockV2Data& d) { return firstById(d.features, id); }), u"фича"_s);
}

TodoListResponse MockV2::todos(const std::optional<QString>& projectId, std::optional<TodoPlace> place) const
{
    return locked([&](const MockV2Data& d) {
        TodoListResponse list;
        for (const Todo& t : d.todos)
            if ((!projectId || t.projectId == *projectId) && (!place || t.place == *place))
                list.todos.append(t);
        return list;
    });
}

Todo MockV2::todo(const QString& id) const
{
    return foundOr(locked([&](const MockV2Data& d) { return firstById(d.todos, id); }), u"дело"_s);
}

DecisionListResponse MockV2::decisions(const std::optional<QString>& projectId, bool openOnly) const
{
    return locked([&](const MockV2Data& d) {
        DecisionListResponse list;
        for (const Decision& x : d.decisions)
            if ((!projectId || x.projectId == *projectId) && (!openOnly || !x.answered))
                list.decisions.append(x);
        return list;
    });
}

Decision MockV2::decision(const QString& id) const
{
    return foundOr(locked([&](const MockV2Data& d) { return firstById(d.decisions, id); }), u"решение"_s);
}

BackgroundListResponse MockV2::backgroundProcesses(const std::optional<QString>& projectId) const
{
    return locked([&](const MockV2Data& d) {
        BackgroundListResponse list;
        for (const BackgroundProcess& p : d.background)
            if (!projectId || p.projectId == *projectId)
                list.processes.append(p);
        return list;
    });
}

BackgroundProcess MockV2::backgroundProcess(const QString& id) const
{
    return foundOr(locked([&](const MockV2Data& d) { return firstById(d.background, id); }), u"процесс"_s);
}

Usage MockV2::usage() const
{
    return locked([](const MockV2Data& d) { return d.usage; });
}

MailAccountListResponse MockV2::mailAccounts() const
{
    return locked([](const MockV2Data& d) { return MailAccountListResponse{d.personal.accounts}; });
}

QList<MailFolder> MockV2::mailFolders(const QString& accountId) const
{
    auto list = locked([&](const MockV2Data& d) -> std::optional<QList<MailFolder>> {
        const auto found = d.personal.folders.constFind(accountId);
        if (found == d.personal.folders.cend())
            return std::nullopt;
        return *found;
    });
    return foundOr(std::move(list), u"ящик"_s);
}

bool MockV2::isMessage(const MailMessage& message, const QString& folder,
                       const QMap<QString, QList<MailFolder>>& folders)
{
    const QString key = message.folderId.value_or(u"INBOX"_s);
    if (key == folder)
        return true;
    const auto list = folders.constFind(message.accountId);
    if (list == folders.cend())
        return false;
    for (const MailFolder& f : *list)
        if (f.id == key)
            return json::enumToWire(f.role) == demo::lowerCased(folder);
    return false;
}

MailMessageList MockV2::mailMessages(const QString& accountId, const QString& folder) const
{
    const bool all = accountId == allAccounts;
    auto list = locked([&](const MockV2Data& d) -> std::optional<MailMessageList> {
        const auto& p = d.personal;
        if (!all && !firstById(p.accounts, accountId))
            return std::nullopt;
        MailMessageList out;
        out.accountId = accountId;
        out.folderId = folder;
        for (const MailMessage& m : p.messages)
            if ((all || m.accountId == accountId) && isMessage(m, folder, p.folders))
                out.messages.append(listed(m));
        out.otherCount = all && demo::lowerCased(folder) == u"inbox"_s ? p.otherCount : 0;
        out.total = out.messages.size();
        return out;
    });
    return foundOr(std::move(list), u"ящик"_s);
}

std::optional<qsizetype> MockV2::messageIndex(const MockV2Data& data, const QString& accountId, const QString& id) const
{
    const auto& messages = data.personal.messages;
    for (qsizetype i = 0; i < messages.size(); ++i)
        if (messages.at(i).id == id && (accountId == allAccounts || messages.at(i).accountId == accountId))
            return i;
    return std::nullopt;
}

MailMessage MockV2::mailMessage(const QString& accountId, const QString& id) const
{
    auto message = locked([&](const MockV2Data& d) -> std::optional<MailMessage> {
        const auto at = messageIndex(d, accountId, id);
        return at ? std::optional(d.personal.messages.at(*at)) : std::nullopt;
    });
    return foundOr(std::move(message), u"письмо"_s);
}

} // namespace zuvex
