#pragma once

#include "ZuvexCore/Cabinet/GithubLink.h"
#include "ZuvexCore/Cabinet/PairedDevice.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zuvex {

class RelayAPI;

//! The calls of signed-in devices, the password and the GitHub link. Secrets travel only in the
//! body, never into a log line.
class AccessAPI
{
public:
    AccessAPI() = delete;

    static QCoro::Task<QList<PairedDevice>> devices(RelayAPI& api);
    static QCoro::Task<void> forgetDevice(RelayAPI& api, QString id);
    static QCoro::Task<void> changePassword(RelayAPI& api, QString current, QString next);
    static QCoro::Task<GithubLink> github(RelayAPI& api);
    static QCoro::Task<void> saveGithubToken(RelayAPI& api, QString token);
    static QCoro::Task<void> forgetGithub(RelayAPI& api);
};

} // namespace zuvex
