// The calls of two-factor sign-in.
#include "ZuvexCore/Cabinet/TwoFactorAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Shared by the three calls that must present a code. The code travels as a JSON string, so
// "012345" keeps its leading zero, and it is not checked here.
QByteArray codeBody(const QString& code)
{
    return RelayAPI::jsonBody({{u"code"_s, JSONValue(code)}});
}

} // namespace

QCoro::Task<TwoFactorStatus> TwoFactorAPI::twoFactor(RelayAPI& api)
{
    auto fetchCall = api.fetch<TwoFactorStatus>(u"/api/security/2fa"_s);
    co_return co_await fetchCall;
}

QCoro::Task<TwoFactorSetup> TwoFactorAPI::startTwoFactor(RelayAPI& api, TwoFactorStatus::Method method)
{
    // The method goes out as its wire text, for example {"method": "totp"}.
    const QByteArray body = RelayAPI::jsonBody({{u"method"_s, JSONValue(TwoFactorStatus::rawValue(method))}});
    // The empty list fills the query parameter, which comes before the body.
    auto fetchCall = api.fetch<TwoFactorSetup>(u"/api/security/2fa/setup"_s, "POST"_ba, QList<QueryItem>(), body);
    co_return co_await fetchCall;
}

QCoro::Task<QList<QString>> TwoFactorAPI::confirmTwoFactor(RelayAPI& api, QString code)
{
    const QByteArray body = codeBody(code);
    auto fetchCall = api.fetch<TwoFactorStatus>(u"/api/security/2fa/confirm"_s, "POST"_ba, QList<QueryItem>(), body);
    const auto answer = co_await fetchCall;
    // The answer is decoded as a whole status, but only its backup codes are passed on. An answer
    // without them gives an empty list, which the caller cannot tell from an empty list that was
    // sent.
    co_return answer.backupCodes.value_or(QList<QString>());
}

QCoro::Task<QList<QString>> TwoFactorAPI::regenerateBackupCodes(RelayAPI& api, QString code)
{
    const QByteArray body = codeBody(code);
    auto fetchCall =
        api.fetch<TwoFactorStatus>(u"/api/security/2fa/backup-codes"_s, "POST"_ba, QList<QueryItem>(), body);
    const auto answer = co_await fetchCall;
    // As in confirmTwoFactor, missing codes come back as an empty list and not as an error.
    co_return answer.backupCodes.value_or(QList<QString>());
}

QCoro::Task<void> TwoFactorAPI::sendTwoFactorCode(RelayAPI& api)
{
    auto commandCall = api.command(u"/api/security/2fa/code"_s, "POST"_ba);
    co_await commandCall;
}

QCoro::Task<void> TwoFactorAPI::disableTwoFactor(RelayAPI& api, QString code)
{
    const QByteArray body = codeBody(code);
    // The DELETE request carries a body, because the code must go along with it; twoFactor reads
    // the state from this same path.
    auto commandCall = api.command(u"/api/security/2fa"_s, "DELETE"_ba, body);
    co_await commandCall;
}

} // namespace zuvex
