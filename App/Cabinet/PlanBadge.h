#pragma once

#include "App/Kit/BadgeButton.h"
#include "ZuvexCore/Cabinet/BillingStatus.h"

#include <functional>

namespace zuvex {

struct Tokens;

//! The toolbar's capsule with the account's plan and its payment state; a click opens the plan.
//! It shows what it is given and asks the console for nothing.
class PlanBadge final : public BadgeButton
{
    Q_OBJECT

public:
    PlanBadge(BillingStatus billing, std::function<void()> open, QWidget* parent = nullptr);

    void setBilling(BillingStatus billing);
    const BillingStatus& billing() const { return m_billing; }
    bool hover() const { return m_hover; }

    //! The plan's name, or "Тариф" when there is none.
    static QString planText(const BillingStatus& billing);
    //! "· " and the state's short text.
    static QString stateText(const BillingStatus& billing);
    static QString toolTipText(const BillingStatus& billing);
    //! The texts' colour and the outline's, by the state's level.
    static QColor ink(BillingStatus::Level level, const Tokens& tokens);
    static QColor outline(BillingStatus::Level level, const Tokens& tokens);

protected:
    QList<Run> runs(const Tokens& tokens) const override;
    void paintGround(QPainter& painter, const Tokens& tokens) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    BillingStatus m_billing;
    std::function<void()> m_open;
    bool m_hover = false;
};

} // namespace zuvex
