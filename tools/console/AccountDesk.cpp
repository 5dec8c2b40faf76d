/*
 * Serves the owner account's billing, keys, GitHub link, spend and analytics from one shared
 * object. The handlers look at its fields when a request comes in, and the POST and DELETE
 * handlers write to the same fields, so a later GET shows what was changed. Because the fields are
 * public, a caller can also set them directly after install, and loadDemo does just that with
 * fixture data. Billing has two states: while it is unset its GET and the paid route answer 404,
 * and choosing a plan sets it.
 */
#include "tools/console/AccountDesk.h"

#include "tools/console/DemoFixture.h"
#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/TestConsole.h"

#include <QDate>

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
    // A member that is present but null is not a string, so {"gemini": null} is refused, while {}
    // passes above as absent.
    const QJsonValue v = body.value(s(key));
    return v.isString() && !v.toString().isEmpty();
}

} // namespace

QJsonObject AccountDesk::plan(const QString& id, const QString& title, qint64 price, const QString& note,
                              const QJsonArray& features)
{
    QJsonObject p{{s("id"), id}, {s("title"), title}, {s("price"), price}};
    // An empty note or feature list is left out of the object rather than sent as "" or [], so a
    // reader has to treat both members as optional.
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
        // With no plan chosen the member is missing from the answer, not null.
        if (desk->current)
            answer.insert(s("current"), *desk->current);
        return Response::json(answer);
    });
    console.route("POST", s("/api/billing/plan"), [desk](const RecordedRequest& r) {
        // A body that is not an object turns into an empty one here, so the string test below
        // refuses a missing body, an array and a numeric plan id alike.
        const QJsonValue id = r.json().toObject().value(s("plan"));
        if (!id.isString())
            return badRequest();
        // The const view keeps the loop from detaching the shared array. Nothing is changed until
        // an id matches, so an unknown plan leaves both the current plan and the billing as they
        // were.
        for (const QJsonValue& v : std::as_const(desk->plans)) {
            const QJsonObject p = v.toObject();
            if (p.value(s("id")).toString() != id.toString())
                continue;
            desk->current = id.toString();
            // An existing status is the base, so members such as paidUntil and trustPending
            // survive a change of plan and just the three below are overwritten. Without one, a
            // status with all flags false is started, and from then on GET /api/billing stops
            // answering 404.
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
        // The stored status is edited in place. None of these routes sets the flag back to false,
        // and choosing another plan carries it over.
        desk->billing->insert(s("trustPending"), true);
        return ok();
    });

    console.route("GET", s("/api/old/keys"), [desk](const RecordedRequest&) {
        return Response::json(QJsonObject{{s("gemini"), desk->gemini}, {s("openai"), desk->openai}});
    });
    console.route("POST", s("/api/old/keys"), [desk](const RecordedRequest& r) {
        const QJsonValue body = r.json();
        // Both members are checked before either flag is touched, so a good "gemini" next to an
        // empty "openai" stores nothing.
        if (!body.isObject() || !wellFormedSecret(body.toObject(), "gemini")
            || !wellFormedSecret(body.toObject(), "openai"))
            return badRequest();
        // The flag records that a key was given, and the text itself is dropped. Or-ing keeps a
        // key that this body doesn't mention: posting just "openai" leaves gemini true.
        desk->gemini = desk->gemini || body.toObject().contains(s("gemini"));
        desk->openai = desk->openai || body.toObject().contains(s("openai"));
        return ok();
    });

    console.route("GET", s("/api/github"), [desk](const RecordedRequest&) { return Response::json(desk->github); });
    console.route("POST", s("/api/github"), [desk](const RecordedRequest& r) {
        const QJsonValue token = r.json().toObject().value(s("token"));
        if (!token.isString())
            return badRequest();
        // A refused token returns before the link is written, so an account that is already linked
        // stays linked.
        if (token.toString() != desk->acceptedToken)
            return Response::json(QJsonObject{{s("error"), s("bad_token")},
                                              {s("message"), s("GitHub не принял токен")}},
                                  400);
        desk->github = QJsonObject{{s("linked"), true}, {s("login"), desk->githubLogin}, {s("scopes"), desk->githubScopes}};
        return ok();
    });
    console.route("DELETE", s("/api/github"), [desk](const RecordedRequest&) {
        // The whole object is replaced, which drops login and scopes along with the link.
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
    const QJsonObject data = demo::fixture().value(s("account")).toObject();
    plans = data.value(s("plans")).toArray();
    current = data.value(s("current")).toString();
    QJsonObject status = data.value(s("billing")).toObject();
    // The term ends the same number of days ahead whenever the demo runs.
    const QDate until = QDate::currentDate().addDays(status.value(s("daysLeft")).toInt());
    status.insert(s("paidUntil"), until.toString(Qt::ISODate));
    billing = status;
    gemini = data.value(s("keys")).toObject().value(s("gemini")).toBool();
    openai = data.value(s("keys")).toObject().value(s("openai")).toBool();
    spend = data.value(s("spend")).toObject();
    const QJsonObject week = data.value(s("analytics")).toObject();
    const QJsonArray outs = week.value(s("days")).toArray();
    QJsonArray days;
    // The last value belongs to today and the ones before it to the days leading up to it. With
    // seven values, i = 0 gives 0 + 1 - 7 = -6 days and i = 6 gives 0.
    for (qsizetype i = 0; i < outs.size(); ++i)
        days.append(QJsonObject{{s("date"), QDate::currentDate().addDays(i + 1 - outs.size()).toString(Qt::ISODate)},
                                {s("out"), outs.at(i)}});
    analytics = QJsonObject{{s("days"), days}, {s("projects"), week.value(s("projects"))}};
}

} // namespace zuvex::console
