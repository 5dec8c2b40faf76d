#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/BillingStatus.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zuvex {

//! The billing section's state as the console reports it: the status, the plans to move to and
//! the failure of the last request. A declared payment or a plan switch is sent and read back.
class BillingState final : public SectionState
{
    Q_OBJECT

public:
    using SectionState::SectionState;

    const std::optional<BillingStatus>& billing() const { return m_billing; }
    const QList<BillingPlan>& plans() const { return m_plans; }
    //! The id of the account's plan, as the plans answer names it.
    const std::optional<QString>& current() const { return m_current; }
    //! Until the first read ends, and while a read runs: the spinner takes the content's place.
    bool loading() const { return m_read.pending(); }
    //! The status card shows: a read went through with a status.
    bool hasStatus() const { return !loading() && m_billing; }
    //! The plans show under the card.
    bool showsPlans() const { return hasStatus() && !m_plans.isEmpty(); }
    //! There is a console to ask: without one the section says billing comes with sign-in, with
    //! one that it heard of no billing for this cabinet.
    bool reachable() const;
    //! The text of the last failed request. Only the next declaration or switch clears it; a read
    //! alone does not.
    const std::optional<QString>& failure() const;

    //! The status, then the plans (only with a status). A failure keeps the fields not yet read.
    QCoro::Task<void> load();
    QCoro::Task<void> declare();
    QCoro::Task<void> switchPlan(BillingPlan plan);

private:
    //! Sends one change, then reads the state again; a failure is kept instead.
    QCoro::Task<void> change(std::function<QCoro::Task<void>(RelayAPI&)> sending);

    SectionCall m_read;
    SectionCall m_change;
    std::optional<BillingStatus> m_billing;
    QList<BillingPlan> m_plans;
    std::optional<QString> m_current;
};

} // namespace zuvex
