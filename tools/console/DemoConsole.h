#pragma once

#include "tools/console/ScriptedAgent.h"
#include "tools/console/ScriptedChat.h"

#include <QString>

#include <memory>

namespace zuvex::console {

class AccountBoard;
class AccountDesk;
class AssistantDesk;
class ExchangeFolder;
class ProjectBoard;
class ScheduleBoard;
class ScriptedGallery;
class TestConsole;

//! The demo console of `zuvex-console --demo`: every route the application calls, over the demo
//! fixture's data. Each chat of the fixture opens with its history; a prompt in any chat gets the
//! scripted agent's live turn, and a request the history leaves open is finished once answered.
class DemoConsole
{
public:
    struct Options
    {
        //! Not empty: signing in needs this one-time code as a second factor, and the account
        //! shows two-factor sign-in on.
        QString otpCode;
        ScriptedAgent::Timing timing;
    };

    //! The sign-in routes and the account's devices and second factor, as every console of this
    //! tool has them; whoever signs in shows in the device list.
    static std::shared_ptr<AccountBoard> installAccount(TestConsole& console, const QString& otpCode);
    //! installAccount, then the demo's routes and data.
    static std::unique_ptr<DemoConsole> install(TestConsole& console, const Options& options);

    std::shared_ptr<AccountBoard> account;
    std::shared_ptr<ScriptedChat::Chats> chats;
    std::shared_ptr<ProjectBoard> board;
    std::shared_ptr<ExchangeFolder> exchange;
    std::shared_ptr<AssistantDesk> assistant;
    std::shared_ptr<AccountDesk> desk;
    std::shared_ptr<ScheduleBoard> schedules;
    std::shared_ptr<ScriptedGallery> gallery;
    std::unique_ptr<ScriptedAgent> agent;
};

} // namespace zuvex::console
