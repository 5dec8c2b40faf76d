#pragma once

#include "ZuvexCore/Cabinet/BillingStatus.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

class RelayAPI;

//! The calls of the account's plan and payments.
class BillingAPI
{
public:
    BillingAPI() = delete;

    struct BillingPlans
    {
        QList<BillingPlan> plans;
        std::optional<QString> current; //!< the id of the plan the account is on
        bool operator==(const BillingPlans&) const = default;
    };

    //! The account's billing state; nothing when the console has no billing (it answers 404).
    static QCoro::Task<std::optional<BillingStatus>> billing(RelayAPI& api);
    static QCoro::Task<BillingPlans> billingPlans(RelayAPI& api);
    static QCoro::Task<void> chooseBillingPlan(RelayAPI& api, QString planId);
    static QCoro::Task<void> declarePayment(RelayAPI& api);
};

} // namespace zuvex
