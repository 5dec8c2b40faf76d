#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A payment that comes in from one of the owner's clients for a plan.
struct IncomingPayment
{
    QString id;
    QString title;
    std::optional<QString> plan;
    std::optional<double> price;
    std::optional<QString> paidUntil;
    std::optional<qint64> daysLeft; // zero or negative once the day has passed
    QString state;
};
BOOST_DESCRIBE_STRUCT(IncomingPayment, (), (id, title, plan, price, paidUntil, daysLeft, state))

} // namespace zuvex::V2
