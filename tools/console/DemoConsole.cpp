/*
 * Puts a whole demo console together by installing the sign-in, chat, project and other routes and
 * filling the objects behind them from the fixture. The account comes first, then the chats, which
 * the board and the scripted agent share. The board is loaded before the fixture's histories are
 * walked, because that step looks up projects and listed chats on it. The returned object owns the
 * parts and has to be kept while the console serves requests, since some routes don't keep their
 * data alive themselves.
 */
#include "tools/console/DemoConsole.h"

#include "tools/console/AccountBoard.h"
#include "tools/console/AccountDesk.h"
#include "tools/console/AssistantDesk.h"
#include "tools/console/AuthRoutes.h"
#include "tools/console/DemoFixture.h"
#include "tools/console/ExchangeFolder.h"
#include "tools/console/ProjectBoard.h"
#include "tools/console/ScheduleBoard.h"
#include "tools/console/ScriptedExplorer.h"
#include "tools/console/ScriptedGallery.h"
#include "tools/console/TestConsole.h"

#include <QDateTime>
#include <QJsonArray>

namespace zuvex::console {

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A chat's history as the console logs it: numbered from 1, the last event at the chat's time,
// the ones before it a few seconds apart.
void loadHistory(TestConsole& console, const QString& sessionId, const QJsonObject& chat)
{
    const QJsonArray events = chat.value(s("events")).toArray();
    const double last = demo::ago(chat.value(s("minutesAgo")));
    for (qsizetype i = 0; i < events.size(); ++i) {
        QJsonObject event = events.at(i).toObject();
        event.insert(s("seq"), qint64(i + 1));
        // Events stand 7000 ms apart, counted back from the last. With three events the times are
        // last - 14000, last - 7000 and last. A seq or ts already in the fixture is overwritten.
        event.insert(s("ts"), last - double(events.size() - 1 - i) * 7000.0);
        console.appendEvent(sessionId, event);
    }
}

} // namespace

std::shared_ptr<AccountBoard> DemoConsole::installAccount(TestConsole& console, const QString& otpCode)
{
    const std::shared_ptr<AccountBoard> account = AccountBoard::install(console);
    AuthRoutes::Options options;
    // Sign-in and the account's own routes must accept the same code, so it is set on both. With
    // an empty code the method stays empty, sign-in asks for no second factor and the account
    // keeps its defaults.
    if (!otpCode.isEmpty()) {
        options.otpMethod = s("totp");
        options.otpCode = otpCode;
        account->validCode = otpCode;
        account->enable(s("totp"));
    }
    // The callback holds a share of the account, so signing in can still add a device after the
    // caller has dropped its pointer.
    AuthRoutes::install(console, options, [account](const QString& id, const QString& name) {
        account->addDevice(id, name, double(QDateTime::currentMSecsSinceEpoch()));
    });
    return account;
}

std::unique_ptr<DemoConsole> DemoConsole::install(TestConsole& console, const Options& options)
{
    auto demo = std::make_unique<DemoConsole>();
    demo->account = installAccount(console, options.otpCode);
    demo->account->loadDemo();

    // The chat routes serve every chat of the board, each with its history.
    demo->chats = std::make_shared<ScriptedChat::Chats>();
    demo->chats->stampNow = true;
    ScriptedChat::installRoutes(console, demo->chats);
    demo->board = ProjectBoard::install(console);
    // The board is given the same chats that the routes and the agent use, so that all three work
    // on one set.
    demo->board->chats = demo->chats;
    demo->board->loadDemo();
    demo->agent = std::make_unique<ScriptedAgent>(console, demo->chats, demo::fixture().value(s("turn")).toArray(),
                                                  options.timing);
    // The project found on the board is used as it is, so the board must already hold each project
    // that the fixture names.
    for (const QJsonValue& p : demo::fixture().value(s("projects")).toArray()) {
        const QString projectId = p.toObject().value(s("project")).toObject().value(s("id")).toString();
        const ProjectBoard::Project* project = demo->board->find(projectId);
        for (const QJsonValue& c : p.toObject().value(s("chats")).toArray()) {
            const QJsonObject chat = c.toObject();
            const QString id = chat.value(s("id")).toString();
            loadHistory(console, id, chat);
            // The session is opened with the board's entry for the chat, not the fixture's, and a
            // chat that the board doesn't list gets its history but no session.
            for (const QJsonValue& listed : project->chats)
                if (listed.toObject().value(s("id")).toString() == id)
                    demo->board->openSession(projectId, listed.toObject());
            // Each member is passed to the agent under its own key. A chat without "after" yields
            // an empty object, and the loop does nothing.
            const QJsonObject after = chat.value(s("after")).toObject();
            for (auto it = after.begin(); it != after.end(); ++it)
                demo->agent->continueAfter(id, it.key(), it.value().toObject());
        }
    }

    // The explorer's check keeps a plain pointer that doesn't extend the board's life, so the
    // board must outlive the requests that reach it.
    ProjectBoard* board = demo->board.get();
    ScriptedExplorer::install(console, [board](const QString& id) { return board->find(id) != nullptr; });
    demo->exchange = ExchangeFolder::install(console);
    demo->exchange->loadDemo();
    // Its routes hold the desk weakly, so without this member it would be destroyed at once and
    // the texts would answer 404.
    demo->assistant = AssistantDesk::install(console);
    demo->assistant->loadDemo();
    demo->desk = AccountDesk::install(console);
    demo->desk->loadDemo();
    demo->schedules = ScheduleBoard::install(console, demo->board);
    demo->schedules->loadDemo();
    demo->gallery = ScriptedGallery::install(console);
    demo->gallery->loadDemo();
    return demo;
}

} // namespace zuvex::console
