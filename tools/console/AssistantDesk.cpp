#include "tools/console/AssistantDesk.h"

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
    texts[u"memory"_s] = u"# Хозяин\n\nВладеет небольшой студией, пишет по утрам. Важно: не звонить до 10."_s;
    texts[u"rules"_s] = u"- Тон спокойный, без восклицаний.\n- Счета до 5 000 ₽ оплачивать самой."_s;
    const auto card = [](const char* id, const char* bucket, const QString& text, const QString& note, bool done) {
        return QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"bucket"_s, QString::fromLatin1(bucket)},
                           {u"text"_s, text},  {u"note"_s, note},
                           {u"due"_s, QString()}, {u"done"_s, done},
                           {u"ts"_s, u"2026-12-18"_s}};
    };
    cards = QJsonArray{card("c-1", "important", u"Продлить договор аренды"_s, u"до конца месяца"_s, false),
                       card("c-2", "todo", u"Ответить бухгалтеру"_s, QString(), true),
                       card("c-3", "watch", u"Поставка мебели"_s, u"обещали в пятницу"_s, false)};
    known = QJsonArray{QJsonObject{{u"name"_s, u"Анна"_s}, {u"username"_s, u"anna_k"_s}, {u"relation"_s, u"бухгалтер"_s}},
                       QJsonObject{{u"name"_s, u"Игорь"_s}, {u"relation"_s, u"арендодатель"_s}}};
}

std::shared_ptr<AssistantDesk> AssistantDesk::install(TestConsole& console)
{
    auto desk = std::make_shared<AssistantDesk>();
    std::weak_ptr<AssistantDesk> weak = desk;

    console.route("GET", u"/api/old/assistant/{part}"_s, [weak](const RecordedRequest& r) {
        const auto self = weak.lock();
        const QString part = r.capture(u"part"_s);
        if (!self || !self->texts.contains(part))
            return Response::error(404, u"not_found"_s);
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
        self->texts[part] = text.toString();
        return ok();
    });

    const auto list = [&console, weak](const QString& segment, const QString& name, QJsonArray AssistantDesk::*member) {
        const QString path = u"/api/old/assistant/"_s + segment;
        console.route("GET", path, [weak, name, member](const RecordedRequest&) {
            const auto self = weak.lock();
            return Response::json(QJsonObject{{name, self ? (*self).*member : QJsonArray()}});
        });
        console.route("POST", path, [weak, name, member](const RecordedRequest& r) {
            const auto self = weak.lock();
            const QJsonValue value = r.json().toObject().value(name);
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
