/*
 * Keeps the assistant's texts and lists in memory and lets requests read or replace them. The
 * routes hold the desk by weak pointer, so the caller must keep the pointer that install returns.
 * Once the desk is gone, the text routes answer 404, a list reads as empty and posting a list gets
 * 400. The texts share one pair of handlers keyed by the path, while each list gets its own pair.
 */
#include "tools/console/AssistantDesk.h"

#include "tools/console/DemoFixture.h"

#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/TestConsole.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace zuvex::console {

namespace {

Response badRequest()
{
    return Response::error(400, u"bad_request"_s);
}

Response ok()
{
    return Response::json(QJsonObject{{u"ok"_s, true}});
}

// Each element an object: the console keeps what it is given and answers it back.
bool isListOfObjects(const QJsonValue& value)
{
    // A missing member is not an array and is refused, but an empty array passes, which is how a
    // client clears a list.
    if (!value.isArray())
        return false;
    for (const QJsonValue& element : value.toArray())
        if (!element.isObject())
            return false;
    return true;
}

} // namespace

void AssistantDesk::loadDemo()
{
    const QJsonObject data = demo::fixture().value(u"assistant"_s).toObject();
    texts[u"memory"_s] = data.value(u"memory"_s).toString();
    texts[u"rules"_s] = data.value(u"rules"_s).toString();
    cards = data.value(u"cards"_s).toArray();
    known = data.value(u"known"_s).toArray();
}

std::shared_ptr<AssistantDesk> AssistantDesk::install(TestConsole& console)
{
    auto desk = std::make_shared<AssistantDesk>();
    std::weak_ptr<AssistantDesk> weak = desk;

    console.route("GET", u"/api/old/assistant/{part}"_s, [weak](const RecordedRequest& r) {
        const auto self = weak.lock();
        const QString part = r.capture(u"part"_s);
        // The keys of the map decide which parts exist. A part whose text was never set is still a
        // key, so it gets past this test.
        if (!self || !self->texts.contains(part))
            return Response::error(404, u"not_found"_s);
        // An unset text becomes null, while a text posted as "" is answered as "", so a client can
        // tell the two apart.
        const std::optional<QString> text = self->texts.value(part);
        return Response::json(QJsonObject{{u"text"_s, text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null)}});
    });
    console.route("POST", u"/api/old/assistant/{part}"_s, [weak](const RecordedRequest& r) {
        const auto self = weak.lock();
        const QString part = r.capture(u"part"_s);
        if (!self || !self->texts.contains(part))
            return Response::error(404, u"not_found"_s);
        const QJsonValue text = r.json().toObject().value(u"text"_s);
        if (!text.isString())
            return badRequest();
        // The test above has already found the key, so this replaces a value and cannot add a new
        // part.
        self->texts[part] = text.toString();
        return ok();
    });

    // The pointer to member lets one lambda register both lists. It may hold the console by
    // reference because it runs just within install; the handlers it registers capture the weak
    // pointer, the name and the member instead.
    const auto list = [&console, weak](const QString& segment, const QString& name, QJsonArray AssistantDesk::*member) {
        const QString path = u"/api/old/assistant/"_s + segment;
        console.route("GET", path, [weak, name, member](const RecordedRequest&) {
            const auto self = weak.lock();
            return Response::json(QJsonObject{{name, self ? (*self).*member : QJsonArray()}});
        });
        console.route("POST", path, [weak, name, member](const RecordedRequest& r) {
            const auto self = weak.lock();
            const QJsonValue value = r.json().toObject().value(name);
            // The whole list is checked before it is stored, so one element that is not an object
            // leaves the old list untouched.
            if (!self || !isListOfObjects(value))
                return badRequest();
            (*self).*member = value.toArray();
            return ok();
        });
    };
    list(u"board"_s, u"cards"_s, &AssistantDesk::cards);
    list(u"known"_s, u"known"_s, &AssistantDesk::known);
    return desk;
}

} // namespace zuvex::console
