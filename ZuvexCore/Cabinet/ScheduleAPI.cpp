// The calls of schedules and the reports of scheduled runs.
#include "ZuvexCore/Cabinet/ScheduleAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The answer is read as an object that holds the list, so the list needs this wrapper to decode
// into.
struct SchedulesResponse
{
    QList<Schedule> schedules;
};
BOOST_DESCRIBE_STRUCT(SchedulesResponse, (), (schedules))

struct ReportsResponse
{
    QList<RunReport> reports;
};
BOOST_DESCRIBE_STRUCT(ReportsResponse, (), (reports))

} // namespace

// `api` is held by reference across the wait, so the caller must keep it alive until the task
// finishes; this goes for every call here.
QCoro::Task<QList<Schedule>> ScheduleAPI::schedules(RelayAPI& api)
{
    auto fetchCall = api.fetch<SchedulesResponse>(u"/api/old/schedules"_s);
    co_return (co_await fetchCall).schedules;
}

// The strings are taken by value, so the coroutine owns them whatever the caller does with its
// own.
QCoro::Task<void> ScheduleAPI::addSchedule(RelayAPI& api, QString project, QString prompt, bool daily,
                                           std::optional<QString> time, std::optional<qint64> minutes)
{
    JSONValue::Object body{
        {u"project"_s, JSONValue(std::move(project))},
        {u"prompt"_s, JSONValue(std::move(prompt))},
        {u"kind"_s, JSONValue(daily ? u"daily"_s : u"interval"_s)},
    };
    // Only the member that fits the kind is sent and the other argument is ignored: daily with no
    // time gives "time": "09:00", an interval with no minutes gives "minutes": 60.
    if (daily)
        body.insert(u"time"_s, JSONValue(time.value_or(u"09:00"_s)));
    else
        body.insert(u"minutes"_s, JSONValue(double(minutes.value_or(60))));
    auto commandCall = api.command(u"/api/old/schedules"_s, "POST", RelayAPI::jsonBody(std::as_const(body)));
    co_await commandCall;
}

// Sends just the id and the new flag, so the prompt and the rhythm are not part of the request.
QCoro::Task<void> ScheduleAPI::setSchedule(RelayAPI& api, QString id, bool enabled)
{
    QByteArray body = RelayAPI::jsonBody({{u"id"_s, JSONValue(std::move(id))}, {u"enabled"_s, JSONValue(enabled)}});
    auto commandCall = api.command(u"/api/old/schedules/update"_s, "POST", std::move(body));
    co_await commandCall;
}

QCoro::Task<void> ScheduleAPI::removeSchedule(RelayAPI& api, QString id)
{
    // Removal posts to the same path as setSchedule; the "delete" member in place of "enabled"
    // tells the two apart.
    QByteArray body = RelayAPI::jsonBody({{u"id"_s, JSONValue(std::move(id))}, {u"delete"_s, JSONValue(true)}});
    auto commandCall = api.command(u"/api/old/schedules/update"_s, "POST", std::move(body));
    co_await commandCall;
}

QCoro::Task<QList<RunReport>> ScheduleAPI::reports(RelayAPI& api, qint64 limit)
{
    // The limit goes out as decimal text with no range check, so zero or a negative number is sent
    // as given.
    QList<QueryItem> query{{u"limit"_s, QString::number(limit)}};
    auto fetchCall = api.fetch<ReportsResponse>(u"/api/reports"_s, "GET", std::move(query));
    co_return (co_await fetchCall).reports;
}

QCoro::Task<RunReport> ScheduleAPI::report(RelayAPI& api, QString id)
{
    // The id passes through pathId before it joins the path. The answer is decoded as the report
    // itself, without a wrapper as in reports.
    auto fetchCall = api.fetch<RunReport>(u"/api/reports/"_s + RelayAPI::pathId(id));
    co_return co_await fetchCall;
}

} // namespace zuvex
