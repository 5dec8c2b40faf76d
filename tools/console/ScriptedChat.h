#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace zuvex::console {

class TestConsole;

//! A realistic chat for tests and for trying the app: two projects, a scripted chat whose event
//! log walks through thinking, text, reads, a permission request, edits, a failing and a passing
//! test run, a question and the result, plus the model catalogue and usage; and the console
//! routes of projects, chats, event pages, models, usage and chat control that serve them.
class ScriptedChat
{
public:
    static inline const QString projectId = QStringLiteral("zuvex");
    static inline const QString sessionId = QStringLiteral("s-login");
    static inline const QString remoteSessionId = QStringLiteral("s-remote");
    //! The log up to here ends on an open permission request ("perm-1") of the Edit tool.
    static constexpr qint64 permissionRequestSeq = 7;
    //! The log up to here ends on an open question ("q-1") with two options.
    static constexpr qint64 questionSeq = 14;
    static constexpr double startTs = 1765000000000.0;

    //! The chats the chat routes know, and what the routes tell of the commands they took.
    struct Chats
    {
        QList<QJsonObject> sessions;
        QSet<QString> closedRequests; //!< "session/request" of requests decided or answered
        int created = 0;
        //! The events the routes log carry the present time, not one second after the last event.
        bool stampNow = false;
        //! Each runs after its route took the command and logged its event.
        std::function<void(const QString& sessionId, const QString& text)> prompted;
        std::function<void(const QString& sessionId, const QString& requestId, const QString& decision)> decided;
        std::function<void(const QString& sessionId, const QString& requestId, const QString& answer)> answered;
        std::function<void(const QString& sessionId)> interrupted;

        QJsonObject* find(const QString& id);
        //! The chat as the routes answer it: its "lastSeq" and "eventCount" from the console's log.
        QJsonObject current(const TestConsole& console, const QString& id);
    };

    //! {"projects": [...]}, in the console's order.
    static QJsonObject projects();
    //! The chats of every project.
    static QList<QJsonObject> sessions();
    //! The scripted chat's events, numbered from 1, ts ascending.
    static QList<QJsonObject> eventLog();
    static QJsonObject catalogue();
    static QJsonObject usage();

    //! Loads the event log into the console under `sessionId` and adds the routes:
    //! GET /api/projects, GET|POST /api/projects/{id}/sessions, GET|PATCH /api/sessions/{id},
    //! GET /api/sessions/{id}/events?since=N, GET /api/models, GET /api/usage, POST /api/devices/apns,
    //! POST /api/sessions/{id}/prompt|permission|answer|interrupt|compact, GET|PUT /api/workspace/tabs.
    //! A prompt appends a "user" event and a decision a "permission_decision" event. A request is
    //! open while its event is in the log and it was neither decided (in the log or through the
    //! route) nor answered through the route; a decision or an answer for a request that is not
    //! open is refused with 409 "request_not_pending", every command to a remote chat with 409
    //! "session_is_remote", an unknown chat with 404. An answer is logged as a
    //! "permission_decision" event with the request's id and the answer, so that a reload of the
    //! history no longer shows the question. A device's tab set replaces the one of its kind; a
    //! body without a device kind or with an id that is no text is refused with 400.
    static std::shared_ptr<Chats> install(TestConsole& console);
    //! The same routes over chats of the caller's, whose event logs the caller fills.
    static void installRoutes(TestConsole& console, const std::shared_ptr<Chats>& chats);
};

} // namespace zuvex::console
