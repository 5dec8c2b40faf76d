#include "tools/console/AccountDesk.h"

#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/TestConsole.h"

namespace zuvex::console {

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

Response ok()
{
    return Response::json(QJsonObject{{s("ok"), true}});
}

Response badRequest()
{
    return Response::error(400, s("bad_request"));
}

// A key or token member: absent, or a text that is not empty.
bool wellFormedSecret(const QJsonObject& body, const char* key)
{
    if (!body.contains(s(key)))
        return true;
    const QJsonValue v = body.value(s(key));
    return v.isString() && !v.toString().isEmpty();
}

} // namespace

QJsonObject AccountDesk::plan(const QString& id, const QString& title, qint64 price, const QString& note,
                              const QJsonArray& features)
{
    QJsonObject p{{s("id"), id}, {s("title"), title}, {s("price"), price}};
    if (!note.isEmpty())
        p.insert(s("note"), note);
    if (!features.isEmpty())
        p.insert(s("features"), features);
    return p;
}

std::shared_ptr<AccountDesk> AccountDesk::install(TestConsole& console)
{
    auto desk = std::make_shared<AccountDesk>();
    // Each route holds the desk, so it lives as long as the console's routes.
    console.route("GET", s("/api/billing"), [desk](const RecordedRequest&) {
        return desk->billing ? Response::json(*desk->billing) : Response::error(404, s("not_found"));
    });
    console.route("GET", s("/api/billing/plans"), [desk](const RecordedRequest&) {
        QJsonObject answer{{s("plans"), desk->plans}};
        if (desk->current)
            answer.insert(s("current"), *desk->current);
        return Response::json(answer);
    });
    console.route("POST", s("/api/billing/plan"), [desk](const RecordedRequest& r) {
        const QJsonValue id = r.json().toObject().value(s("plan"));
        if (!id.isString())
            return badRequest();
        for (const QJsonValue& v : std::as_const(desk->plans)) {
            const QJsonObject p = v.toObject();
            if (p.value(s("id")).toString() != id.toString())
                continue;
            desk->current = id.toString();
            QJsonObject status = desk->billing.value_or(QJsonObject{{s("blocked"), false},
                                                                    {s("trustPending"), false},
                                                                    {s("onTrial"), false}});
            status.insert(s("plan"), p.value(s("title")));
            status.insert(s("planId"), id);
            status.insert(s("price"), p.value(s("price")));
            desk->billing = status;
            return ok();
        }
        return Response::error(404, s("not_found"));
    });
    console.route("POST", s("/api/billing/paid"), [desk](const RecordedRequest&) {
        if (!desk->billing)
            return Response::error(404, s("not_found"));
        desk->billing->insert(s("trustPending"), true);
        return ok();
    });

    console.route("GET", s("/api/old/keys"), [desk](const RecordedRequest&) {
        return Response::json(QJsonObject{{s("gemini"), desk->gemini}, {s("openai"), desk->openai}});
    });
    console.route("POST", s("/api/old/keys"), [desk](const RecordedRequest& r) {
        const QJsonValue body = r.json();
        if (!body.isObject() || !wellFormedSecret(body.toObject(), "gemini")
            || !wellFormedSecret(body.toObject(), "openai"))
            return badRequest();
        desk->gemini = desk->gemini || body.toObject().contains(s("gemini"));
        desk->openai = desk->openai || body.toObject().contains(s("openai"));
        return ok();
    });

    console.route("GET", s("/api/github"), [desk](const RecordedRequest&) { return Response::json(desk->github); });
    console.route("POST", s("/api/github"), [desk](const RecordedRequest& r) {
        const QJsonValue token = r.json().toObject().value(s("token"));
        if (!token.isString())
            return badRequest();
        if (token.toString() != desk->acceptedToken)
            return Response::json(QJsonObject{{s("error"), s("bad_token")},
                                              {s("message"), s("GitHub не принял токен")}},
                                  400);
        desk->github = QJsonObject{{s("linked"), true}, {s("login"), desk->githubLogin}, {s("scopes"), desk->githubScopes}};
        return ok();
    });
    console.route("DELETE", s("/api/github"), [desk](const RecordedRequest&) {
        desk->github = QJsonObject{{s("linked"), false}};
        return ok();
    });

    console.route("GET", s("/api/spend"), [desk](const RecordedRequest&) { return Response::json(desk->spend); });
    console.route("GET", s("/api/old/analytics"), [desk](const RecordedRequest&) {
        return Response::json(desk->analytics);
    });
    return desk;
}

void AccountDesk::loadDemo()
{
    plans = QJsonArray{plan(s("start"), s("Старт"), 990, s("Один проект и агент в рабочие часы."),
                            QJsonArray{s("1 проект"), s("Уведомления")}),
                       plan(s("pro"), s("Профи"), 1990, s("Для постоянной работы."),
                            QJsonArray{s("Без ограничения проектов"), s("Расписания"), s("Отчёты")}),
                       plan(s("team"), s("Команда"), 4990)};
    current = s("pro");
    billing = QJsonObject{{s("plan"), s("Профи")},       {s("planId"), s("pro")},
                          {s("price"), 1990},            {s("paidUntil"), s("2027-01-14")},
                          {s("daysLeft"), 26},           {s("blocked"), false},
                          {s("trustPending"), false},    {s("onTrial"), false},
                          {s("payUrl"), s("https://pay.example.com/zuvex")}};
    gemini = true;
    spend = QJsonObject{
        {s("spend"),
         QJsonArray{QJsonObject{{s("provider"), s("gemini")},
                                {s("configured"), true},
                                {s("amount"), 3.5},
                                {s("note"), s("картинки и разбор скриншотов за месяц")}},
                    QJsonObject{{s("provider"), s("openai")},
                                {s("configured"), false},
                                {s("note"), s("идёт через подписку ChatGPT")}}}},
        {s("chatgpt"),
         QJsonObject{{s("connected"), true},
                     {s("plan"), s("Plus")},
                     {s("windows"), QJsonArray{QJsonObject{{s("seconds"), 18000}, {s("usedPercent"), 42}},
                                               QJsonObject{{s("seconds"), 604800}, {s("usedPercent"), 12}}}},
                     {s("note"), QString()}}}};
    QJsonArray days;
    const qint64 outs[] = {120000, 340000, 80000, 1250000, 560000, 0, 910000};
    for (int i = 0; i < 7; ++i)
        days.append(QJsonObject{{s("date"), s("2026-12-%1").arg(13 + i)}, {s("out"), outs[i]}});
    analytics = QJsonObject{
        {s("days"), days},
        {s("projects"), QJsonArray{QJsonObject{{s("project"), s("Сайт магазина")}, {s("out"), 420000}},
                                   QJsonObject{{s("project"), s("Телеграм-бот")}, {s("out"), 310000}},
                                   QJsonObject{{s("project"), s("Отчёты для бухгалтерии")}, {s("out"), 180000}}}}};
}

} // namespace zuvex::console
