#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The balance of one account at an outside service.
struct PaymentBalance
{
    QString id;
    QString title;
    std::optional<double> amount;
    std::optional<QString> currency;
    std::optional<QString> state;
    std::optional<QString> note;
    std::optional<QString> url;
};
BOOST_DESCRIBE_STRUCT(PaymentBalance, (), (id, title, amount, currency, state, note, url))

} // namespace zuvex::V2
