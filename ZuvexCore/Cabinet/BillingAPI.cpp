// The calls of plans and payments.
#include "ZuvexCore/Cabinet/BillingAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The shape of the answer, kept private; billingPlans moves its members into the public
// BillingPlans.
struct PlansResponse
{
    QList<BillingPlan> plans;
    std::optional<QString> current;
};
BOOST_DESCRIBE_STRUCT(PlansResponse, (), (plans, current))

} // namespace

QCoro::Task<std::optional<BillingStatus>> BillingAPI::billing(RelayAPI& api)
{
    // The await has to stay inside the try block, since a failed call throws where it is awaited.
    // A 404 of either kind falls through to the empty result, while a server error with status
    // 500, say, is rethrown unchanged.
    try {
        auto fetchCall = api.fetch<BillingStatus>(u"/api/billing"_s);
        co_return co_await fetchCall;
    } catch (const RelayError& e) {
        // A console without billing answers 404, with or without a known code.
        const bool missing =
            e.kind() == RelayError::Case::notFound || (e.kind() == RelayError::Case::server && e.status() == 404);
        if (!missing)
            throw;
    }
    // Reached only after a 404, because success has already returned from inside the try block.
    co_return std::nullopt;
}

QCoro::Task<BillingAPI::BillingPlans> BillingAPI::billingPlans(RelayAPI& api)
{
    auto fetchCall = api.fetch<PlansResponse>(u"/api/billing/plans"_s);
    auto answer = co_await fetchCall;
    co_return BillingAPI::BillingPlans{std::move(answer.plans), std::move(answer.current)};
}

QCoro::Task<void> BillingAPI::chooseBillingPlan(RelayAPI& api, QString planId)
{
    // For the plan id "basic" the body is {"plan":"basic"}.
    const QByteArray body = RelayAPI::jsonBody({{u"plan"_s, JSONValue(planId)}});
    auto commandCall = api.command(u"/api/billing/plan"_s, "POST"_ba, body);
    co_await commandCall;
}

QCoro::Task<void> BillingAPI::declarePayment(RelayAPI& api)
{
    auto commandCall = api.command(u"/api/billing/paid"_s, "POST"_ba);
    co_await commandCall;
}

} // namespace zuvex
