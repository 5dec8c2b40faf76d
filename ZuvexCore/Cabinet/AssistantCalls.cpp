// The cabinet calls of the assistant, schedules, search, pages, activity and analytics.
#include "ZuvexCore/Relay/RelayAPI.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The text is optional so that an answer without one still has a shape to decode into;
// assistantText turns the absence into an empty string.
struct AssistantText
{
    std::optional<QString> text;
};
BOOST_DESCRIBE_STRUCT(AssistantText, (), (text))

struct BoardResponse
{
    // Described member names serve as the JSON keys, so this one has to stay equal to the key in
    // the answer.
    QList<BoardCard> cards;
};
BOOST_DESCRIBE_STRUCT(BoardResponse, (), (cards))

struct KnownResponse
{
    QList<KnownPerson> known;
};
BOOST_DESCRIBE_STRUCT(KnownResponse, (), (known))

struct SchedulesResponse
{
    QList<Schedule> schedules;
};
BOOST_DESCRIBE_STRUCT(SchedulesResponse, (), (schedules))

struct SearchResponse
{
    QList<SearchHit> results;
};
BOOST_DESCRIBE_STRUCT(SearchResponse, (), (results))

struct PagesResponse
{
    QList<ProjectPage> pages;
};
BOOST_DESCRIBE_STRUCT(PagesResponse, (), (pages))

// Whole-list saves encode the models themselves and never fall back to "{}": a failure throws
// JsonEncodeError before anything is sent.
template<class T>
QByteArray listBody(QLatin1StringView key, const QList<T>& list)
{
    // The list sits under a single key: with "cards" and two cards the body is
    // {"cards":[{...},{...}]}. It carries the list in full, so a caller changing one entry passes
    // the others along with it.
    return json::serialize(QJsonObject{{key, json::encode(list)}});
}

} // namespace

QCoro::Task<QString> RelayAPI::assistantText(QString part)
{
    const auto answer = co_await fetch<AssistantText>(u"/api/old/assistant/"_s + part);
    co_return answer.text.value_or(QString());
}

QCoro::Task<void> RelayAPI::saveAssistantText(QString part, QString text)
{
    // The brace list is used up in a statement of its own, which keeps it out of the co_await
    // expression below.
    QByteArray body = jsonBody({{u"text"_s, JSONValue(std::move(text))}});
    co_await command(u"/api/old/assistant/"_s + part, "POST", std::move(body));
}

QCoro::Task<QList<BoardCard>> RelayAPI::board()
{
    co_return (co_await fetch<BoardResponse>(u"/api/old/assistant/board"_s)).cards;
}

QCoro::Task<void> RelayAPI::saveBoard(QList<BoardCard> cards)
{
    QByteArray body = listBody("cards"_L1, cards);
    co_await command(u"/api/old/assistant/board"_s, "POST", std::move(body));
}

QCoro::Task<QList<KnownPerson>> RelayAPI::known()
{
    co_return (co_await fetch<KnownResponse>(u"/api/old/assistant/known"_s)).known;
}

QCoro::Task<void> RelayAPI::saveKnown(QList<KnownPerson> people)
{
    QByteArray body = listBody("known"_L1, people);
    co_await command(u"/api/old/assistant/known"_s, "POST", std::move(body));
}

QCoro::Task<QList<Schedule>> RelayAPI::schedules()
{
    co_return (co_await fetch<SchedulesResponse>(u"/api/old/schedules"_s)).schedules;
}

QCoro::Task<void> RelayAPI::addSchedule(QString project, QString prompt, bool daily, std::optional<QString> time,
                                        std::optional<qint64> minutes)
{
    // The body always names its kind, and the kind decides which timing member follows. The
    // argument of the other kind is ignored even when it is set.
    JSONValue::Object body{
        {u"project"_s, JSONValue(std::move(project))},
        {u"prompt"_s, JSONValue(std::move(prompt))},
        {u"kind"_s, JSONValue(daily ? u"daily"_s : u"interval"_s)},
    };
    // Only the matching member is added, with a default when the caller gave none: daily without a
    // time sends "time":"09:00", and an interval without minutes sends "minutes":60. JSON numbers
    // are held as double here, hence the cast.
    if (daily)
        body.insert(u"time"_s, JSONValue(time.value_or(u"09:00"_s)));
    else
        body.insert(u"minutes"_s, JSONValue(double(minutes.value_or(60))));
    co_await command(u"/api/old/schedules"_s, "POST", jsonBody(std::as_const(body)));
}

QCoro::Task<void> RelayAPI::setSchedule(QString id, bool enabled)
{
    // Switching and removing post to the same path; the member beside the id, "enabled" here and
    // "delete" in removeSchedule, tells the two apart.
    QByteArray body = jsonBody({{u"id"_s, JSONValue(std::move(id))}, {u"enabled"_s, JSONValue(enabled)}});
    co_await command(u"/api/old/schedules/update"_s, "POST", std::move(body));
}

QCoro::Task<void> RelayAPI::removeSchedule(QString id)
{
    QByteArray body = jsonBody({{u"id"_s, JSONValue(std::move(id))}, {u"delete"_s, JSONValue(true)}});
    co_await command(u"/api/old/schedules/update"_s, "POST", std::move(body));
}

QCoro::Task<QList<SearchHit>> RelayAPI::search(QString query)
{
    // The search text travels as the query item q and not as part of the path.
    QList<QueryItem> items{{u"q"_s, std::move(query)}};
    co_return (co_await fetch<SearchResponse>(u"/api/old/search"_s, "GET", std::move(items))).results;
}

QCoro::Task<QList<ProjectPage>> RelayAPI::pages()
{
    co_return (co_await fetch<PagesResponse>(u"/api/old/pages"_s)).pages;
}

QCoro::Task<JSONValue> RelayAPI::activity()
{
    // Decoded as a plain JSONValue with no struct behind it, so the caller picks out the members
    // itself.
    co_return co_await fetch<JSONValue>(u"/api/old/activity"_s);
}

QCoro::Task<JSONValue> RelayAPI::analytics()
{
    co_return co_await fetch<JSONValue>(u"/api/old/analytics"_s);
}

} // namespace zuvex
