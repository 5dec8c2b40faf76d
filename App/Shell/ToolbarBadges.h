#pragma once

#include "App/Cabinet/PlanBadge.h"
#include "App/Shell/ShellContext.h"
#include "App/Shell/UsageBadge.h"

#include <QObject>
#include <QPointer>

namespace zuvex {

class ConnectionBadge;
class MainWindow;

//! Puts the main window's badges in its toolbar and keeps them in step with the store: the
//! connection always, the plan only while the store holds the account's plan state, the usage
//! only while it holds a usage snapshot.
class ToolbarBadges final : public QObject
{
    Q_OBJECT

public:
    ToolbarBadges(MainWindow* window, ShellContext context);

    ConnectionBadge* connection() const { return m_connection; }
    PlanBadge* plan() const { return m_plan; }
    UsageBadge* usage() const { return m_usage; }

private:
    void syncPlan();
    void syncUsage();

    QPointer<MainWindow> m_window;
    ShellContext m_context;
    ConnectionBadge* m_connection;
    QPointer<PlanBadge> m_plan;
    QPointer<QWidget> m_planBox;
    QPointer<UsageBadge> m_usage;
    QPointer<QWidget> m_usageBox;
};

} // namespace zuvex
