// The calls of two-factor sign-in.
#include "ZuvexCore/Cabinet/TwoFactorAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

QByteArray codeBody(const QString& code)
{
    return RelayAPI::jsonBody({{u"code"_s, JSONValue(code)}});
}

} // namespace

QCoro::Task<TwoFactorStatus> TwoFactorAPI::twoFactor(RelayAPI& api)
{
    co_return co_await api.fetch<TwoFactorStatus>(u"/api/security/2fa"_s);
}

QCoro::Task<TwoFactorSetup> TwoFactorAPI::startTwoFactor(RelayAPI& api, TwoFactorStatus::Method method)
{
    const QByteArray body = RelayAPI::jsonBody({{u"method"_s, JSONValue(TwoFactorStatus::rawValue(method))}});
    co_return co_await api.fetch<TwoFactorSetup>(u"/api/security/2fa/setup"_s, "POST"_ba, QList<QueryItem>(), body);
}

QCoro::Task<QList<QString>> TwoFactorAPI::confirmTwoFactor(RelayAPI& api, QString code)
{
    const QByteArray body = codeBody(code);
    const auto answer =
        co_await api.fetch<TwoFactorStatus>(u"/api/security/2fa/confirm"_s, "POST"_ba, QList<QueryItem>(), body);
    co_return answer.backupCodes.value_or(QList<QString>());
}

QCoro::Task<QList<QString>> TwoFactorAPI::regenerateBackupCodes(RelayAPI& api, QString code)
{
    const QByteArray body = codeBody(code);
    const auto answer =
        co_await api.fetch<TwoFactorStatus>(u"/api/security/2fa/backup-codes"_s, "POST"_ba, QList<QueryItem>(), body);
    co_return answer.backupCodes.value_or(QList<QString>());
}

QCoro::Task<void> TwoFactorAPI::sendTwoFactorCode(RelayAPI& api)
{
    co_await api.command(u"/api/security/2fa/code"_s, "POST"_ba);
}

QCoro::Task<void> TwoFactorAPI::disableTwoFactor(RelayAPI& api, QString code)
{
    const QByteArray body = codeBody(code);
    co_await api.command(u"/api/security/2fa"_s, "DELETE"_ba, body);
}

} // namespace zuvex
