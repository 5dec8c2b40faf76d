#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QDateTime>
#include <QString>

namespace zuvex {

//! One limit window of the subscription.
struct UsageWindow
{
    double utilization = 0; //!< used share of the limit: 0 nothing, 1 all of it
    double resetAt = 0;     //!< milliseconds since 1970
    QString status;

    //! The share left: 1 - utilization, never below 0 (a non-number gives 0).
    double remaining() const;
    QDateTime resetDate() const;

    bool operator==(const UsageWindow&) const = default;
};
BOOST_DESCRIBE_STRUCT(UsageWindow, (), (utilization, resetAt, status))

} // namespace zuvex
