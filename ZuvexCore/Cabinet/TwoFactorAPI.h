#pragma once

#include "ZuvexCore/Cabinet/TwoFactorStatus.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zuvex {

class RelayAPI;

//! The calls of two-factor sign-in. One-time codes go only into the bodies, never into a log line.
class TwoFactorAPI
{
public:
    TwoFactorAPI() = delete;

    static QCoro::Task<TwoFactorStatus> twoFactor(RelayAPI& api);
    static QCoro::Task<TwoFactorSetup> startTwoFactor(RelayAPI& api, TwoFactorStatus::Method method);
    //! Finishes the set-up; returns the backup codes.
    static QCoro::Task<QList<QString>> confirmTwoFactor(RelayAPI& api, QString code);
    static QCoro::Task<QList<QString>> regenerateBackupCodes(RelayAPI& api, QString code);
    static QCoro::Task<void> sendTwoFactorCode(RelayAPI& api);
    static QCoro::Task<void> disableTwoFactor(RelayAPI& api, QString code);
};

} // namespace zuvex
