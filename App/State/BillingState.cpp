/*
 * Reads the billing status and then the plans, and sends a declared payment or a plan switch
 * followed by a fresh read. declare() and switchPlan() only build their request; change() sends it
 * and calls load(). Both steps of load() share m_read, so its failure can come from either, while
 * m_change keeps the failure of a sending.
 */
#include "App/State/BillingState.h"

#include "ZuvexCore/Cabinet/BillingAPI.h"

namespace zuvex {

bool BillingState::reachable() const
{
    return store() && store()->api();
}

const std::optional<QString>& BillingState::failure() const
{
    return m_change.failure() ? m_change.failure() : m_read.failure();
}

QCoro::Task<void> BillingState::load()
{
    // Without a console the device is treated as a console without billing: nothing is asked.
    auto status = tryRun<std::optional<BillingStatus>>(
        m_read, [](RelayAPI& api) { return BillingAPI::billing(api); },
        [this](std::optional<BillingStatus> answer) { m_billing = std::move(answer); }, nullptr,
        [this] { m_billing.reset(); });
    // The failure needs its own test: a failed read leaves the earlier m_billing in place, which
    // would pass the last one. Stopping here can leave old plans in m_plans, but showsPlans()
    // hides them without a status.
    if (!co_await status || m_read.failure() || !m_billing)
        co_return;
    auto plans = run<BillingAPI::BillingPlans>(
        m_read, [](RelayAPI& api) { return BillingAPI::billingPlans(api); },
        [this](BillingAPI::BillingPlans answer) {
            m_plans = std::move(answer.plans);
            m_current = std::move(answer.current);
        });
    co_await plans;
}

QCoro::Task<void> BillingState::declare()
{
    return change([](RelayAPI& api) { return BillingAPI::declarePayment(api); });
}

QCoro::Task<void> BillingState::switchPlan(BillingPlan plan)
{
    return change([id = std::move(plan.id)](RelayAPI& api) { return BillingAPI::chooseBillingPlan(api, id); });
}

QCoro::Task<void> BillingState::change(std::function<QCoro::Task<void>(RelayAPI&)> sending)
{
    // Drops an old read failure, which failure() would otherwise go on showing after the change
    // went through.
    setFailure(m_read, std::nullopt);
    // Without a console nothing is sent; the read that follows then finds no billing either.
    auto sent = trySend(m_change, std::move(sending), nullptr, nullptr, [] {});
    if (!co_await sent || m_change.failure())
        co_return;
    auto reload = load();
    co_await reload;
}

} // namespace zuvex
