#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! The account's plan and payment state as the console reports it.
struct BillingStatus
{
    //! How urgent the state is, in rising order.
    enum class Level { calm, warning, alarm };

    struct State
    {
        QString text;   //!< the full status line
        QString short_; //!< its short form, for the toolbar badge
        Level level = Level::calm;
        bool operator==(const State&) const = default;
    };

    std::optional<QString> plan;
    std::optional<QString> planId;
    std::optional<qint64> price; //!< roubles a month
    std::optional<QString> paidUntil; //!< day text, "2026-03-05"
    std::optional<qint64> daysLeft; //!< negative once paidUntil has passed
    bool blocked = false;
    bool trustPending = false;
    bool onTrial = false;
    std::optional<QString> trialUntil;
    std::optional<qint64> trialDaysLeft;
    std::optional<QString> payUrl;

    State state() const;
    //! A day text as the user's locale writes a date, "—" when absent, unchanged when unreadable.
    static QString day(const std::optional<QString>& text);

    bool operator==(const BillingStatus&) const = default;
};
BOOST_DESCRIBE_STRUCT(BillingStatus, (),
                      (plan, planId, price, paidUntil, daysLeft, blocked, trustPending, onTrial, trialUntil,
                       trialDaysLeft, payUrl))

//! One plan the account can switch to.
struct BillingPlan
{
    QString id;
    QString title;
    qint64 price = 0;
    std::optional<QString> note;
    std::optional<QList<QString>> features;

    bool operator==(const BillingPlan&) const = default;
};
BOOST_DESCRIBE_STRUCT(BillingPlan, (), (id, title, price, note, features))

} // namespace zuvex
