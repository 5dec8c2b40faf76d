/*
 * Creates the toolbar's badges and adds or removes two of them as the store's data comes and goes.
 * Store signals lead to syncPlan() and syncUsage(), which are also called once at the start to
 * show data already present. Each has three cases: no data deletes the badge, an existing badge is
 * updated, and otherwise a new one is built.
 */
#include "App/Shell/ToolbarBadges.h"

#include "App/Cabinet/PlanBadge.h"
#include "App/Shell/ConnectionBadge.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/UsageBadge.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! A badge with its room on either side in the toolbar.
QWidget* boxed(QWidget* badge, int side, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(side, 0, side, 0);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return box;
}

} // namespace

ToolbarBadges::ToolbarBadges(MainWindow* window, ShellContext context)
    : QObject(window), m_window(window), m_context(context),
      m_connection(new ConnectionBadge(context.store->connection(), window))
{
    setObjectName(u"toolbarBadges"_s);
    window->leadingBadges()->addWidget(m_connection);
    RelayStore* store = context.store;
    // The badge is the connection's context object, so the link ends with it.
    connect(store, &RelayStore::connectionChanged, m_connection,
            [this, store] { m_connection->setConnection(store->connection()); });
    connect(store, &RelayStore::billingChanged, this, &ToolbarBadges::syncPlan);
    connect(store, &RelayStore::usageChanged, this, &ToolbarBadges::syncUsage);
    syncPlan();
    syncUsage();
}

void ToolbarBadges::syncPlan()
{
    const std::optional<BillingStatus>& billing = m_context.store->billing();
    if (!billing) {
        // Deleting the box takes the badge inside it along, and both guarded pointers become null.
        // The next value therefore builds a new pair; with no box yet, deleting null does nothing.
        delete m_planBox.data();
        return;
    }
    if (m_plan) {
        m_plan->setBilling(*billing);
        return;
    }
    m_plan = new PlanBadge(*billing, [window = m_window] {
        if (window)
            window->showSettings(u"plan"_s);
    });
    m_planBox = boxed(m_plan, 6, m_window);
    // The plan goes first, before the usage.
    m_window->trailingBadges()->insertWidget(0, m_planBox);
    // At once, not when the layout would get round to it.
    m_planBox->show();
}

void ToolbarBadges::syncUsage()
{
    const std::optional<UsageSnapshot>& usage = m_context.store->usage();
    if (!usage) {
        delete m_usageBox.data();
        return;
    }
    if (m_usage) {
        m_usage->setUsage(*usage);
        return;
    }
    m_usage = new UsageBadge(*usage, m_context.store);
    m_usageBox = boxed(m_usage, 10, m_window);
    // Appending here while the plan is inserted at 0 keeps the order the same whichever data
    // arrives first.
    m_window->trailingBadges()->addWidget(m_usageBox);
    m_usageBox->show();
}

} // namespace zuvex
