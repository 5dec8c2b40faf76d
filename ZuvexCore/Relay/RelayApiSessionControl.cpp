// The commands that steer one chat. The console only accepts them; nothing is read back.
// Bodies are built before the co_await: g++ 12 loses an initializer list's array across it.

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

// Both strings are by-value parameters and body is a local, so all three live in the coroutine's
// frame until the send has finished.
QCoro::Task<void> RelayAPI::prompt(QString sessionId, QString text)
{
    const TextBody body{{u"text"_s, text}};
    auto sendJSONCall = sendJSON(sessionPath(sessionId, u"/prompt"_s), "POST"_ba, body);
    co_await sendJSONCall;
}

QCoro::Task<void> RelayAPI::decide(QString sessionId, QString requestId, PermissionDecision decision)
{
    // requestId says which request is being decided; RelayEvent::requestId reads a payload member
    // of the same name. The decision travels as its wire text, not as a number.
    const TextBody body{{u"requestId"_s, requestId}, {u"decision"_s, json::enumToWire(decision)}};
    auto sendJSONCall = sendJSON(sessionPath(sessionId, u"/permission"_s), "POST"_ba, body);
    co_await sendJSONCall;
}

QCoro::Task<void> RelayAPI::answer(QString sessionId, QString requestId, QString text)
{
    // The reply text goes under "answer" here, while prompt sends its text under "text".
    const TextBody body{{u"requestId"_s, requestId}, {u"answer"_s, text}};
    auto sendJSONCall = sendJSON(sessionPath(sessionId, u"/answer"_s), "POST"_ba, body);
    co_await sendJSONCall;
}

QCoro::Task<void> RelayAPI::interrupt(QString sessionId)
{
    // The path alone carries the command, so std::nullopt is passed in place of a body.
    auto sendJSONCall = sendJSON(sessionPath(sessionId, u"/interrupt"_s), "POST"_ba, std::nullopt);
    co_await sendJSONCall;
}

QCoro::Task<void> RelayAPI::compact(QString sessionId)
{
    auto sendJSONCall = sendJSON(sessionPath(sessionId, u"/compact"_s), "POST"_ba, std::nullopt);
    co_await sendJSONCall;
}

QCoro::Task<void> RelayAPI::setPermissionMode(QString sessionId, PermissionMode mode)
{
    const TextBody body{{u"permissionMode"_s, json::enumToWire(mode)}};
    // The PATCH goes to the chat's own path with no suffix. setModel and setEffort share that
    // route, and the member name in the body alone tells the three apart, so each sends just its
    // own member.
    auto sendJSONCall = sendJSON(sessionPath(sessionId), "PATCH"_ba, body);
    co_await sendJSONCall;
}

QCoro::Task<void> RelayAPI::setModel(QString sessionId, QString model)
{
    const TextBody body{{u"model"_s, model}};
    auto sendJSONCall = sendJSON(sessionPath(sessionId), "PATCH"_ba, body);
    co_await sendJSONCall;
}

QCoro::Task<void> RelayAPI::setEffort(QString sessionId, QString effort)
{
    // Effort, like the model, is passed on as free text. Unlike PermissionMode, no enum limits the
    // values on this side.
    const TextBody body{{u"effort"_s, effort}};
    auto sendJSONCall = sendJSON(sessionPath(sessionId), "PATCH"_ba, body);
    co_await sendJSONCall;
}

} // namespace zuvex
