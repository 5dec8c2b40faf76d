/*
 * Describes one provider account and its usage, with three nested enums whose fields start at
 * `unknown`.
 */
#pragma once

#include "ZuvexCore/V2/Models/V2Enum.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One subscription or API key of a model provider.
struct Subscription
{
    enum class Provider { claude, openai, kimi, gemini, anthropic, unknown };
    // The friend isV2Enum added here is found by argument-dependent lookup, which makes the nested
    // enum a V2Enum.
    ZUVEX_V2_NESTED_ENUM(Provider, claude, openai, kimi, gemini, anthropic, unknown)
    enum class Role { primary, spare, extra, unknown };
    ZUVEX_V2_NESTED_ENUM(Role, primary, spare, extra, unknown)
    enum class Kind { subscription, apiKey, unknown };
    ZUVEX_V2_NESTED_ENUM(Kind, subscription, apiKey, unknown)

    QString id;
    Provider provider = Provider::unknown;
    QString title;
    Role role = Role::unknown;
    Kind kind = Kind::unknown;
    // Absent differs from 0: equality compares has_value() first, so an empty value never equals
    // 0.0.
    std::optional<double> usedPercent = {};
    QString note;
    std::optional<QString> consoleUrl = {};
    std::optional<QString> resetAt = {};
};
BOOST_DESCRIBE_STRUCT(Subscription, (), (id, provider, title, role, kind, usedPercent, note, consoleUrl, resetAt))

} // namespace zuvex::V2
