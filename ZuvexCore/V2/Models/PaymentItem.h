#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! One recurring payment of the owner. The amount is in `currency`; days are YYYY-MM-DD text.
struct PaymentItem
{
    QString id;
    std::optional<QString> projectId;
    std::optional<QString> projectLabel;
    QString title;
    std::optional<QString> category;
    std::optional<double> amount; // absent when not known; 0 is a known amount
    std::optional<QString> currency;
    std::optional<QString> period;
    std::optional<QString> paidUntil;
    std::optional<QString> nextChargeOn;
    std::optional<QString> url;
    std::optional<QString> note;
};
BOOST_DESCRIBE_STRUCT(PaymentItem, (),
                      (id, projectId, projectLabel, title, category, amount, currency, period, paidUntil, nextChargeOn,
                       url, note))

} // namespace zuvex::V2
