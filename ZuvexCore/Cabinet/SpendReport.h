#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! What one outside model provider cost.
struct ProviderSpend
{
    QString provider;
    bool configured = false;
    std::optional<double> amount; //!< US dollars
    QString note;

    QString id() const { return provider; }
    bool operator==(const ProviderSpend&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProviderSpend, (), (provider, configured, amount, note))

//! One limit window of a subscription.
struct SubscriptionWindow
{
    double seconds = 0;
    double usedPercent = 0;
    std::optional<double> resetAt; //!< ms since 1970

    double id() const { return seconds; }
    //! "Неделя", "Окно 5 часов" or "Окно N мин", by the window's length.
    QString title() const;
    std::optional<QDateTime> resetDate() const;
    bool operator==(const SubscriptionWindow&) const = default;
};
BOOST_DESCRIBE_STRUCT(SubscriptionWindow, (), (seconds, usedPercent, resetAt))

//! The ChatGPT subscription the console uses for pictures.
struct ChatGPTUsage
{
    bool connected = false;
    std::optional<QString> plan;
    QList<SubscriptionWindow> windows;
    QString note;

    bool operator==(const ChatGPTUsage&) const = default;
};
BOOST_DESCRIBE_STRUCT(ChatGPTUsage, (), (connected, plan, windows, note))

//! One model subscription account of the owner.
struct SubscriptionUsage
{
    QString id;
    QString title;
    std::optional<QString> email;
    QList<SubscriptionWindow> windows;
    QString note;

    //! The title, with the e-mail in parentheses when there is one (even an empty one).
    QString label() const;
    bool operator==(const SubscriptionUsage&) const = default;
};
BOOST_DESCRIBE_STRUCT(SubscriptionUsage, (), (id, title, email, windows, note))

//! The whole answer of the spend call.
struct SpendReport
{
    QList<ProviderSpend> spend;
    std::optional<ChatGPTUsage> chatgpt;
    std::optional<QList<SubscriptionUsage>> subscriptions;

    bool operator==(const SpendReport&) const = default;
};
BOOST_DESCRIBE_STRUCT(SpendReport, (), (spend, chatgpt, subscriptions))

} // namespace zuvex
