#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! The state of the account's second sign-in factor.
struct TwoFactorStatus
{
    enum class Method { totp, telegram };

    bool enabled = false;
    std::optional<Method> method;
    std::optional<qint64> backupCodesLeft;
    std::optional<QList<QString>> backupCodes;

    //! Strict: only "totp" and "telegram" give a method.
    static std::optional<Method> methodFromRaw(QStringView raw);
    static QString rawValue(Method method);

    bool operator==(const TwoFactorStatus&) const = default;
};
BOOST_DESCRIBE_STRUCT(TwoFactorStatus, (), (enabled, method, backupCodesLeft, backupCodes))

//! The console's answer to the start of a set-up.
struct TwoFactorSetup
{
    std::optional<QString> secret; //!< the authenticator key as text
    std::optional<QString> uri;    //!< the same key as an authenticator URI, shown as a QR code
    std::optional<bool> sent;      //!< whether the bot sent a code

    bool operator==(const TwoFactorSetup&) const = default;
};
BOOST_DESCRIBE_STRUCT(TwoFactorSetup, (), (secret, uri, sent))

template<>
struct JsonFields<TwoFactorStatus>
{
    static constexpr std::string_view defaulted[] = {"enabled"};
};

// Any text but "telegram" reads as totp.
template<>
struct JsonEnum<TwoFactorStatus::Method>
{
    static constexpr JsonEnumCase<TwoFactorStatus::Method> cases[] = {{TwoFactorStatus::Method::totp, "totp"},
                                                                      {TwoFactorStatus::Method::telegram, "telegram"}};
    static constexpr TwoFactorStatus::Method fallback = TwoFactorStatus::Method::totp;
};

inline std::optional<TwoFactorStatus::Method> TwoFactorStatus::methodFromRaw(QStringView raw)
{
    return json::enumFromWire<Method>(raw);
}

inline QString TwoFactorStatus::rawValue(Method method)
{
    return json::enumToWire(method);
}

} // namespace zuvex
