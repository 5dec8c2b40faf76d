#pragma once

#include "tools/console/ScriptedChat.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zuvex::console {

class TestConsole;

//! An agent that works from a script: a prompt starts a turn, whose steps go out live one by one,
//! the agent's thinking and text first as deltas over the chat's socket and then as their events;
//! at a permission request or a question the turn waits for the owner's decision or answer.
//! It also finishes the requests that a chat's history leaves open, with the steps given for them.
//!
//! A step is one of {"think": text}, {"say": text}, {"event": {"type", "payload"}}, or
//! {"wait": requestId, "allow": [steps], "deny": [steps]} (the branches only for a permission).
//! In every text "{prompt}", "{answer}" and "{n}" (the turn's number) are filled in.
class ScriptedAgent : public QObject
{
public:
    struct Timing
    {
        int stepMs = 700;  //!< after each event
        int deltaMs = 45;  //!< after each delta
        int deltaChars = 14; //!< a delta carries about this much text, cut at a space
    };

    //! Takes the chats' prompt, decision, answer and interrupt hooks.
    ScriptedAgent(TestConsole& console, std::shared_ptr<ScriptedChat::Chats> chats, QJsonArray turn, Timing timing,
                  QObject* parent = nullptr);

    //! The steps that follow the owner's decision on a request the chat's history left open;
    //! `branches` holds "allow" and "deny".
    void continueAfter(const QString& sessionId, const QString& requestId, const QJsonObject& branches);

    //! The turns begun since the start.
    int turns() const { return m_turns; }
    //! Whether a chat has steps left or waits for the owner.
    bool isWorking(const QString& sessionId) const { return m_runs.contains(sessionId); }

private:
    struct Run
    {
        qint64 serial = 0;
        QList<QJsonObject> steps;
        QHash<QString, QString> fill;
        QString waitingFor; //!< a request id while the turn waits
        QJsonObject branches;
        QStringList queued; //!< prompts that came while the turn worked
    };

    void prompted(const QString& sessionId, const QString& text);
    //! A decision (`answer` absent) or an answer reached the chat.
    void resumed(const QString& sessionId, const QString& requestId, const QString& decision,
                 const std::optional<QString>& answer);
    void interrupted(const QString& sessionId);
    void begin(const QString& sessionId, const QString& prompt);
    void schedule(const QString& sessionId, int delayMs);
    void advance(const QString& sessionId);
    void emitEvent(const QString& sessionId, const QJsonObject& event);
    void setState(const QString& sessionId, const QString& state);
    void finish(const QString& sessionId);

    TestConsole& m_console;
    std::shared_ptr<ScriptedChat::Chats> m_chats;
    QJsonArray m_turn;
    Timing m_timing;
    QHash<QString, Run> m_runs; // by chat
    QHash<QString, QJsonObject> m_openRequests; // "chat/request" to its branches, for requests of the history
    int m_turns = 0;
    qint64 m_serial = 0;
};

} // namespace zuvex::console
