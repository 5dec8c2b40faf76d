/*
 * Carries RelayAPI's calls for the second sign-in factor. A set-up runs from startTwoFactor, which
 * names the method, to confirmTwoFactor, which sends the user's code and hands back the backup
 * codes. Replacing those codes or switching the factor off takes a code too, while reading the
 * state and asking for a code to be sent do not.
 */
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

// One-time codes go only into these bodies, never into a log line. Bodies are built before the
// co_await: g++ 12 cannot compile brace lists inside one.

namespace {

// Keeps the code as JSON text, so leading zeros survive.
QByteArray codeBody(const QString& code)
{
    return RelayAPI::jsonBody({{u"code"_s, JSONValue(code)}});
}

} // namespace

QCoro::Task<TwoFactorStatus> RelayAPI::twoFactor()
{
    co_return co_await fetch<TwoFactorStatus>(u"/api/security/2fa"_s);
}

QCoro::Task<TwoFactorSetup> RelayAPI::startTwoFactor(TwoFactorStatus::Method method)
{
    const QByteArray body = jsonBody({{u"method"_s, JSONValue(TwoFactorStatus::rawValue(method))}});
    co_return co_await fetch<TwoFactorSetup>(u"/api/security/2fa/setup"_s, "POST"_ba, QList<QueryItem>(), body);
}

QCoro::Task<QList<QString>> RelayAPI::confirmTwoFactor(QString code)
{
    const QByteArray body = codeBody(code);
    const auto answer =
        co_await fetch<TwoFactorStatus>(u"/api/security/2fa/confirm"_s, "POST"_ba, QList<QueryItem>(), body);
    // Only the codes leave this call; `enabled` and the other fields of the decoded status are
    // dropped, and missing codes become an empty list.
    co_return answer.backupCodes.value_or(QList<QString>());
}

QCoro::Task<QList<QString>> RelayAPI::regenerateBackupCodes(QString code)
{
    const QByteArray body = codeBody(code);
    const auto answer =
        co_await fetch<TwoFactorStatus>(u"/api/security/2fa/backup-codes"_s, "POST"_ba, QList<QueryItem>(), body);
    co_return answer.backupCodes.value_or(QList<QString>());
}

QCoro::Task<void> RelayAPI::sendTwoFactorCode()
{
    // Posts without a body: neither a method nor a code is passed.
    co_await command(u"/api/security/2fa/code"_s, "POST"_ba);
}

QCoro::Task<void> RelayAPI::disableTwoFactor(QString code)
{
    const QByteArray body = codeBody(code);
    co_await command(u"/api/security/2fa"_s, "DELETE"_ba, body);
}

} // namespace zuvex
