#pragma once

#include "ZuvexCore/V2/Models/IncomingPayment.h"
#include "ZuvexCore/V2/Models/PaymentBalance.h"
#include "ZuvexCore/V2/Models/PaymentItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The payments page: recurring payments, outside balances and incoming payments.
struct PaymentsResponse
{
    std::optional<QString> updatedOn;
    QList<PaymentItem> payments;
    QList<PaymentBalance> balances;
    std::optional<QList<IncomingPayment>> incoming; // unlike the two lists above, may be absent
    std::optional<double> incomingExpectedMonth;
    qint64 knownCount = 0; // the server's count, not recomputed from the lists
};
BOOST_DESCRIBE_STRUCT(PaymentsResponse, (),
                      (updatedOn, payments, balances, incoming, incomingExpectedMonth, knownCount))

} // namespace zuvex::V2
