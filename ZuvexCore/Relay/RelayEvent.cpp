/*
 * Reads typed values out of an event's loosely shaped JSON payload, afresh on every call. Single
 * values go through payloadString and payloadNumber, while the structured readers first look up a
 * member and then read inside it. Most readers return an optional, so a caller can tell a missing
 * value from an empty one; text, toolName and isError fold both into an empty string or false. No
 * reader looks at the event's type, so choosing one that suits the event is up to the caller.
 */
#include "ZuvexCore/Relay/RelayEvent.h"

#include "ZuvexCore/Relay/WireTime.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QDateTime RelayEvent::date() const
{
    // ts is in milliseconds and is converted on demand; the stored number stays as it was
    // received.
    return wireDate(ts);
}

std::optional<QString> RelayEvent::payloadString(const QString& key) const
{
    return payload.stringValue(key);
}

std::optional<double> RelayEvent::payloadNumber(const QString& key) const
{
    return payload.doubleValue(key);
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
    return payload.boolValue(u"isError"_s).value_or(false);
}

std::optional<ToolDisplay> RelayEvent::toolDisplay() const
{
    const JSONValue* display = payload.member(u"display"_s);
    if (!display)
        return std::nullopt;
    ToolDisplay result;
    // Two fallbacks meet here: a missing kind is read as an empty text, and a text that names no
    // ToolKind becomes other.
    result.kind =
        json::enumFromWire<ToolKind>(display->stringValue(u"kind"_s).value_or(QString())).value_or(ToolKind::other);
    result.title = display->stringValue(u"title"_s).value_or(QString());
    result.subtitle = display->stringValue(u"subtitle"_s).value_or(QString());
    return result;
}

std::optional<RelayEvent::EditStats> RelayEvent::editStats() const
{
    const JSONValue* edit = payload.member(u"edit"_s);
    if (!edit)
        return std::nullopt;
    const std::optional<qint64> added = edit->intValue(u"added"_s);
    const std::optional<qint64> removed = edit->intValue(u"removed"_s);
    // Both counts are needed: an edit with added 3 and no removed gives nothing, not "3 added, 0
    // removed".
    if (!added || !removed)
        return std::nullopt;
    return EditStats{*added, *removed};
}

QList<AgentQuestion> RelayEvent::questions() const
{
    const JSONValue* list = payload.member(u"questions"_s);
    // A missing member and one that is not an array both end as null here, and so as an empty
    // list.
    const JSONValue::Array* elements = list ? list->asArray() : nullptr;
    if (!elements)
        return {};
    QList<AgentQuestion> result;
    for (const JSONValue& element : *elements) {
        const std::optional<QString> question = element.stringValue(u"question"_s);
        // An entry without question text is skipped and the others stay. The result can be shorter
        // than the payload's array, so positions in the two need not match.
        if (!question)
            continue;
        AgentQuestion entry;
        entry.question = *question;
        entry.header = element.stringValue(u"header"_s);
        entry.multiSelect = element.boolValue(u"multiSelect"_s).value_or(false);
        const JSONValue* options = element.member(u"options"_s);
        // Without an options array the question is still kept, with no choices. A choice needs a
        // label to be listed, while its description may be absent.
        if (const JSONValue::Array* choices = options ? options->asArray() : nullptr) {
            for (const JSONValue& choice : *choices) {
                if (const std::optional<QString> label = choice.stringValue(u"label"_s))
                    entry.options.append(AgentQuestion::Option{*label, choice.stringValue(u"description"_s)});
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
    const JSONValue* tokens = payload.member(u"tokens"_s);
    // No "tokens" member gives nothing instead of 0, so an unknown count is not shown as zero.
    return tokens ? tokens->intValue(u"total"_s) : std::nullopt;
}

std::optional<ContextFill> RelayEvent::contextFill() const
{
    const JSONValue* context = payload.member(u"context"_s);
    if (!context)
        return std::nullopt;
    const std::optional<qint64> used = context->intValue(u"used"_s);
    const std::optional<qint64> window = context->intValue(u"window"_s);
    // The window check lets a caller divide by it. Used is not limited: 210000 of 200000 passes,
    // so a share worked out from it can exceed 1.
    if (!used || !window || *window <= 0)
        return std::nullopt;
    return ContextFill{*used, *window};
}

} // namespace zuvex
