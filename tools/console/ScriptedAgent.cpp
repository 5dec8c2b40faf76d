/*
 * Plays a scripted turn in a chat whenever a prompt arrives, as if a model were answering. The
 * chat hooks start, resume or stop a run, kept per session in m_runs; a timer then calls
 * advance(), which takes one step, sends what it says and sets the next timer. A wait step sets
 * none, so the run rests until resumed() or interrupted(). Prompts that come during a run are
 * queued, and finish() starts them one by one. Session states follow from the events sent, through
 * emitEvent() and setState().
 */
#include "tools/console/ScriptedAgent.h"

#include "tools/console/TestConsole.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimer>

#include <optional>

namespace zuvex::console {

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QJsonValue filled(const QJsonValue& value, const QHash<QString, QString>& fill)
{
    if (value.isString()) {
        const QString text = value.toString();
        // One pass from left to right, so that a filled-in text is never filled in again.
        QString out;
        qsizetype at = 0;
        while (at < text.size()) {
            const qsizetype open = text.indexOf(u'{', at);
            const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open);
            const QString key = close < 0 ? QString() : text.mid(open + 1, close - open - 1);
            // An unknown key copies only up to its opening brace and searches on from there, so an
            // inner placeholder is still found: with n = 3, {x{n}} becomes {x3}.
            if (close < 0 || !fill.contains(key)) {
                const qsizetype upTo = open < 0 ? text.size() : open + 1;
                out += QStringView(text).mid(at, upTo - at);
                at = upTo;
                continue;
            }
            out += QStringView(text).mid(at, open - at);
            out += fill.value(key);
            at = close + 1;
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(filled(item, fill));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out = value.toObject();
        // Only the values are filled; the keys stay as written.
        for (auto it = out.begin(); it != out.end(); ++it)
            *it = filled(*it, fill);
        return out;
    }
    return value;
}

// Pieces of about `size` characters, each ending after a space where there is one.
QStringList pieces(const QString& text, int size)
{
    QStringList out;
    qsizetype at = 0;
    while (at < text.size()) {
        // At least one character is taken each time, or a size of zero would loop forever.
        qsizetype end = std::min(text.size(), at + qsizetype(std::max(size, 1)));
        const qsizetype space = text.indexOf(u' ', end);
        // The cut moves on to the next space only if that is fewer than size characters away. With
        // size 4, "hello brave world" gives "hello ", "brave ", "worl" and "d".
        if (end < text.size() && space >= 0 && space - end < size)
            end = space + 1;
        out.append(text.mid(at, end - at));
        at = end;
    }
    return out;
}

QString stateAfter(const QString& type)
{
    if (type == s("permission_request") || type == s("question"))
        return s("waiting_permission");
    if (type == s("result"))
        return s("idle");
    if (type == s("error"))
        return s("error");
    // Every other type means the turn goes on, so a permission_decision also leads back to
    // running.
    return s("running");
}

} // namespace

ScriptedAgent::ScriptedAgent(TestConsole& console, std::shared_ptr<ScriptedChat::Chats> chats, QJsonArray turn,
                             Timing timing, QObject* parent)
    : QObject(parent)
    , m_console(console)
    , m_chats(std::move(chats))
    , m_turn(std::move(turn))
    , m_timing(timing)
{
    // Each hook holds a single function, so an agent made later for the same chats takes over from
    // this one.
    m_chats->prompted = [this](const QString& id, const QString& text) { prompted(id, text); };
    m_chats->decided = [this](const QString& id, const QString& request, const QString& decision) {
        resumed(id, request, decision, std::nullopt);
    };
    m_chats->answered = [this](const QString& id, const QString& request, const QString& answer) {
        resumed(id, request, QString(), answer);
    };
    m_chats->interrupted = [this](const QString& id) { interrupted(id); };
    // destroyed is emitted when the members are already gone, so the lambda keeps its own pointer
    // to the chats. Clearing the hooks stops them from calling into a dead agent.
    connect(this, &QObject::destroyed, [chats = m_chats] {
        chats->prompted = {};
        chats->decided = {};
        chats->answered = {};
        chats->interrupted = {};
    });
}

void ScriptedAgent::continueAfter(const QString& sessionId, const QString& requestId, const QJsonObject& branches)
{
    // Registers a request that no run is waiting for, so that a later decision or answer can start
    // a run from its branches. Session and request together form the key, since resumed() looks it
    // up that way.
    m_openRequests.insert(sessionId + u'/' + requestId, branches);
}

void ScriptedAgent::prompted(const QString& sessionId, const QString& text)
{
    const auto it = m_runs.find(sessionId);
    if (it != m_runs.end()) {
        // A run that waits for a decision still counts as running, so the prompt is queued then
        // too.
        it->queued.append(text);
        return;
    }
    begin(sessionId, text);
}

void ScriptedAgent::begin(const QString& sessionId, const QString& prompt)
{
    Run run;
    run.serial = ++m_serial;
    // Both counters belong to the agent, not to a session, so {n} goes on counting across chats.
    // {answer} starts out empty and is replaced once a question is answered.
    run.fill = {{s("prompt"), prompt.trimmed()}, {s("n"), QString::number(++m_turns)}, {s("answer"), QString()}};
    for (const QJsonValue& step : std::as_const(m_turn))
        run.steps.append(step.toObject());
    // The run must be stored before schedule() is called, which reads its serial from m_runs.
    m_runs.insert(sessionId, run);
    setState(sessionId, s("running"));
    schedule(sessionId, m_timing.stepMs);
}

void ScriptedAgent::resumed(const QString& sessionId, const QString& requestId, const QString& decision,
                            const std::optional<QString>& answer)
{
    // Anything but "deny" allows, including the empty decision that comes with an answer.
    const bool allowed = decision != s("deny");
    const auto it = m_runs.find(sessionId);
    if (it != m_runs.end() && it->waitingFor == requestId) {
        it->waitingFor.clear();
        if (answer) {
            // An answer picks no branch: the turn goes on with its next steps, which can now use
            // {answer}.
            it->fill.insert(s("answer"), *answer);
        } else {
            const QJsonArray branch = it->branches.value(allowed ? s("allow") : s("deny")).toArray();
            // Prepending from the back keeps the order: for a branch of a and b, b goes in first
            // and a ends up before it. The branch then plays before the rest of the turn, and a
            // missing one adds nothing.
            for (qsizetype i = branch.size() - 1; i >= 0; --i)
                it->steps.prepend(branch.at(i).toObject());
        }
        setState(sessionId, s("running"));
        schedule(sessionId, m_timing.stepMs);
        return;
    }
    const auto open = m_openRequests.constFind(sessionId + u'/' + requestId);
    // While the session has a run, a decision on another request is dropped and the registered
    // branches stay for later.
    if (open == m_openRequests.cend() || it != m_runs.end())
        return;
    Run run;
    run.serial = ++m_serial;
    run.fill = {{s("n"), QString::number(++m_turns)}, {s("answer"), answer.value_or(QString())}};
    const QJsonArray branch = open->value(answer || allowed ? s("allow") : s("deny")).toArray();
    for (const QJsonValue& step : branch)
        run.steps.append(step.toObject());
    // Removed only after the branch was read through the iterator; a second decision on the same
    // request then finds nothing.
    m_openRequests.remove(sessionId + u'/' + requestId);
    m_runs.insert(sessionId, run);
    setState(sessionId, s("running"));
    schedule(sessionId, m_timing.stepMs);
}

void ScriptedAgent::interrupted(const QString& sessionId)
{
    const auto it = m_runs.find(sessionId);
    if (it == m_runs.end())
        return;
    const QString waiting = it->waitingFor;
    // Erasing first makes a pending timer find no run, and queued prompts go with it. The id was
    // copied above because the iterator is invalid from here on.
    m_runs.erase(it);
    // A request the turn waited for is closed with it, so that no panel keeps asking.
    if (!waiting.isEmpty()) {
        m_chats->closedRequests.insert(sessionId + u'/' + waiting);
        emitEvent(sessionId, QJsonObject{{s("type"), s("permission_decision")},
                                         {s("payload"), QJsonObject{{s("requestId"), waiting}, {s("decision"), s("deny")}}}});
    }
    // Must come last: the decision event sets the state to running, and this result brings it back
    // to idle.
    emitEvent(sessionId, QJsonObject{{s("type"), s("result")},
                                     {s("payload"), QJsonObject{{s("text"), s("Остановлено по вашей просьбе.")},
                                                                {s("isError"), false}}}});
}

void ScriptedAgent::schedule(const QString& sessionId, int delayMs)
{
    // Example: a run with serial 4 is stopped and a new prompt starts serial 5; the old timer
    // still carries 4 and gives up.
    const qint64 serial = m_runs.value(sessionId).serial;
    QTimer::singleShot(std::max(delayMs, 0), this, [this, sessionId, serial] {
        // A timer of a turn that was stopped or replaced meanwhile does nothing.
        const auto it = m_runs.constFind(sessionId);
        if (it != m_runs.cend() && it->serial == serial)
            advance(sessionId);
    });
}

void ScriptedAgent::advance(const QString& sessionId)
{
    const auto it = m_runs.find(sessionId);
    if (it == m_runs.end() || !it->waitingFor.isEmpty())
        return;
    // Steps run out only after the last delay has passed, so the next queued prompt starts no
    // earlier than that.
    if (it->steps.isEmpty()) {
        finish(sessionId);
        return;
    }
    const QJsonObject step = it->steps.takeFirst();
    for (const char* kind : {"think", "say"}) {
        if (!step.contains(s(kind)))
            continue;
        const bool thinking = QByteArray(kind) == "think";
        // Filled before it is cut, because a placeholder split over two pieces would no longer be
        // recognised.
        const QString text = filled(step.value(s(kind)), it->fill).toString();
        QList<QJsonObject> expanded;
        for (const QString& piece : pieces(text, m_timing.deltaChars))
            expanded.append(QJsonObject{{s("delta"), thinking ? s("thinking_delta") : s("text_delta")}, {s("text"), piece}});
        expanded.append(QJsonObject{{s("final"), QJsonObject{{s("type"), thinking ? s("thinking") : s("text")},
                                                             {s("payload"), QJsonObject{{s("text"), text}}}}}});
        // The pieces and the closing event go before the remaining steps. The call below goes one
        // level deep at most, as none of the new steps has a think or say key.
        it->steps = expanded + it->steps;
        advance(sessionId);
        return;
    }
    if (step.contains(s("delta"))) {
        const QJsonObject frame{{s("kind"), s("ephemeral")},
                                {s("event"), QJsonObject{{s("type"), step.value(s("delta"))}, {s("text"), step.value(s("text"))}}}};
        // A delta is sent as a passing frame only: it is not appended as an event and leaves the
        // state alone. The full text follows in the final event.
        m_console.sendRawFrame(sessionId, QJsonDocument(frame).toJson(QJsonDocument::Compact));
        schedule(sessionId, m_timing.deltaMs);
        return;
    }
    if (step.contains(s("final")) || step.contains(s("event"))) {
        // A final event was built from filled text, so filling it again could replace braces that
        // came from the prompt.
        const QJsonObject event = step.contains(s("final")) ? step.value(s("final")).toObject()
                                                            : filled(step.value(s("event")), it->fill).toObject();
        emitEvent(sessionId, event);
        schedule(sessionId, m_timing.stepMs);
        return;
    }
    if (step.contains(s("wait"))) {
        // The id is filled like the event that asked: in turn 3, req-{n} is req-3 in both, which
        // resumed() needs for its comparison. No timer is set here.
        it->waitingFor = filled(step.value(s("wait")), it->fill).toString();
        it->branches = QJsonObject{{s("allow"), step.value(s("allow"))}, {s("deny"), step.value(s("deny"))}};
        return;
    }
    // A step of no known kind is skipped.
    schedule(sessionId, 0);
}

void ScriptedAgent::emitEvent(const QString& sessionId, const QJsonObject& event)
{
    QJsonObject stamped = event;
    stamped.insert(s("ts"), double(QDateTime::currentMSecsSinceEpoch()));
    m_console.appendEvent(sessionId, stamped);
    // The state follows the event, so a request is sent before the chat is shown as waiting for
    // it.
    setState(sessionId, stateAfter(event.value(s("type")).toString()));
}

void ScriptedAgent::setState(const QString& sessionId, const QString& state)
{
    QJsonObject* session = m_chats->find(sessionId);
    // A frame goes out only when the state changes, so a row of text events announces running
    // once.
    if (!session || session->value(s("state")).toString() == state)
        return;
    session->insert(s("state"), state);
    const QJsonObject frame{{s("kind"), s("state")}, {s("state"), state}};
    m_console.sendRawFrame(sessionId, QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

void ScriptedAgent::finish(const QString& sessionId)
{
    // The state is left as the last event made it, so a script has to end with a result for the
    // chat to become idle.
    Run done = m_runs.take(sessionId);
    if (done.queued.isEmpty())
        return;
    const QString next = done.queued.takeFirst();
    begin(sessionId, next);
    // begin() stores a fresh run with an empty queue, so the rest is handed over afterwards: from
    // b and c, b starts and c stays queued.
    m_runs[sessionId].queued = done.queued;
}

} // namespace zuvex::console
