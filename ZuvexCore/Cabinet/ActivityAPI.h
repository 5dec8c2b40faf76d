#pragma once

#include "ZuvexCore/Cabinet/NowSnapshot.h"
#include "ZuvexCore/Relay/JSONValue.h"

#include <QCoroTask>

namespace zuvex {

class RelayAPI;

//! The calls that say what the agents do and did across all projects.
class ActivityAPI
{
public:
    ActivityAPI() = delete;

    //! The chats that wait for the owner, run, or just finished, across all projects.
    static QCoro::Task<NowSnapshot> now(RelayAPI& api);
    //! The console's loose answers, whole; their readers live with the sections.
    static QCoro::Task<JSONValue> activity(RelayAPI& api);
    static QCoro::Task<JSONValue> analytics(RelayAPI& api);
};

} // namespace zuvex
