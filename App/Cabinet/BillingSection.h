#pragma once

#include "App/State/BillingState.h"
#include "ZuvexCore/Cabinet/BillingStatus.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class BusySpinner;
class Card;
class KitLabel;
class RelayStore;
class SectionLead;
class ZuvexButton;

//! The cabinet section of the account's plan and payments: the console's status, the plans to
//! move to, a declared payment and the outside payment page. It shows the console's state only.
class BillingSection final : public QWidget
{
    Q_OBJECT

public:
    explicit BillingSection(RelayStore* store, QWidget* parent = nullptr);

    //! "Тариф не выбран", the plan alone, or the plan with its grouped price a month.
    static QString planLine(const BillingStatus& status);
    //! A price as the user's locale groups a whole number.
    static QString priceText(qint64 price);
    //! The payment page, only for an http or https address.
    static std::optional<QUrl> payPage(const BillingStatus& status);
    //! The declaration button's title; it is pressable only while no payment awaits its check.
    static QString declareTitle(const BillingStatus& status);

    BillingState* state() const { return m_state; }
    const std::optional<BillingStatus>& billing() const { return m_state->billing(); }
    const QList<BillingPlan>& plans() const { return m_state->plans(); }
    bool loading() const { return m_state->loading(); }

private:
    void askDeclare();
    void askSwitch(const BillingPlan& plan);
    void refresh();
    void rebuildPlans();

    BillingState* m_state;
    bool m_declaring = false;
    std::optional<BillingPlan> m_switching;
    //! What the plan rows were last built from.
    QList<BillingPlan> m_shownPlans;
    std::optional<QString> m_shownCurrent;

    BusySpinner* m_busy;
    Card* m_card;
    KitLabel* m_planLine;
    KitLabel* m_summary;
    ZuvexButton* m_pay;
    ZuvexButton* m_declare;
    SectionLead* m_statusLead;
    QWidget* m_plansTitle;
    QWidget* m_planList;
    QVBoxLayout* m_planRows;
    SectionLead* m_noStatusLead;
    KitLabel* m_failureLine;
};

} // namespace zuvex
