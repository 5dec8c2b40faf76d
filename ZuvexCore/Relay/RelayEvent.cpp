#include "ZuvexCore/Relay/RelayEvent.h"

#include "ZuvexCore/Relay/WireTime.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The payload's member, or null when the payload is no object or lacks it.
const JSONValue* member(const JSONValue& payload, const QString& key)
{
    const JSONValue::Object* object = payload.asObject();
    if (!object)
        return nullptr;
    const auto it = object->constFind(key);
    return it == object->constEnd() ? nullptr : &*it;
}

const JSONValue* member(const JSONValue* value, const QString& key)
{
    return value ? member(*value, key) : nullptr;
}

std::optional<QString> textOf(const JSONValue* value)
{
    return value ? value->stringValue() : std::nullopt;
}

std::optional<qint64> intOf(const JSONValue* value)
{
    return value ? value->intValue() : std::nullopt;
}

bool flagOf(const JSONValue* value)
{
    return value && value->boolValue().value_or(false);
}

AgentQuestion::Option optionOf(const JSONValue& element, const QString& label)
{
    return AgentQuestion::Option{label, textOf(member(element, u"description"_s))};
}

} // namespace

QDateTime RelayEvent::date() const
{
    return wireDate(ts);
}

std::optional<QString> RelayEvent::payloadString(const QString& key) const
{
    return textOf(member(payload, key));
}

std::optional<double> RelayEvent::payloadNumber(const QString& key) const
{
    const JSONValue* value = member(payload, key);
    return value ? value->doubleValue() : std::nullopt;
}

QString RelayEvent::text() const
{
    return payloadString(u"text"_s).value_or(QString());
}

QString RelayEvent::toolName() const
{
    return payloadString(u"name"_s).value_or(QString());
}

std::optional<QString> RelayEvent::toolUseId() const
{
    return payloadString(u"toolUseId"_s);
}

std::optional<QString> RelayEvent::requestId() const
{
    return payloadString(u"requestId"_s);
}

std::optional<QString> RelayEvent::author() const
{
    return payloadString(u"author"_s);
}

bool RelayEvent::isError() const
{
    return flagOf(member(payload, u"isError"_s));
}

std::optional<ToolDisplay> RelayEvent::toolDisplay() const
{
    const JSONValue* display = member(payload, u"display"_s);
    if (!display)
        return std::nullopt;
    ToolDisplay result;
    result.kind = json::enumFromWire<ToolKind>(textOf(member(display, u"kind"_s)).value_or(QString())).value_or(ToolKind::other);
    result.title = textOf(member(display, u"title"_s)).value_or(QString());
    result.subtitle = textOf(member(display, u"subtitle"_s)).value_or(QString());
    return result;
}

std::optional<RelayEvent::EditStats> RelayEvent::editStats() const
{
    const JSONValue* edit = member(payload, u"edit"_s);
    const std::optional<qint64> added = intOf(member(edit, u"added"_s));
    const std::optional<qint64> removed = intOf(member(edit, u"removed"_s));
    if (!added || !removed)
        return std::nullopt;
    return EditStats{*added, *removed};
}

QList<AgentQuestion> RelayEvent::questions() const
{
    const JSONValue* list = member(payload, u"questions"_s);
    const JSONValue::Array* elements = list ? list->asArray() : nullptr;
    if (!elements)
        return {};
    QList<AgentQuestion> result;
    for (const JSONValue& element : *elements) {
        const std::optional<QString> question = textOf(member(element, u"question"_s));
        if (!question)
            continue;
        AgentQuestion entry;
        entry.question = *question;
        entry.header = textOf(member(element, u"header"_s));
        entry.multiSelect = flagOf(member(element, u"multiSelect"_s));
        const JSONValue* options = member(element, u"options"_s);
        if (const JSONValue::Array* choices = options ? options->asArray() : nullptr) {
            for (const JSONValue& choice : *choices) {
                if (const std::optional<QString> label = textOf(member(choice, u"label"_s)))
                    entry.options.append(optionOf(choice, *label));
            }
        }
        result.append(std::move(entry));
    }
    return result;
}

std::optional<double> RelayEvent::resultCost() const
{
    return payloadNumber(u"costUsd"_s);
}

std::optional<double> RelayEvent::durationMs() const
{
    return payloadNumber(u"durationMs"_s);
}

std::optional<qint64> RelayEvent::resultTokens() const
{
    return intOf(member(member(payload, u"tokens"_s), u"total"_s));
}

std::optional<ContextFill> RelayEvent::contextFill() const
{
    const JSONValue* context = member(payload, u"context"_s);
    const std::optional<qint64> used = intOf(member(context, u"used"_s));
    const std::optional<qint64> window = intOf(member(context, u"window"_s));
    if (!used || !window || *window <= 0)
        return std::nullopt;
    return ContextFill{*used, *window};
}

} // namespace zuvex
