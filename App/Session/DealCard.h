#pragma once

#include "App/State/Workspace.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace zuvex {

class KitLabel;
class LeadLabel;
class ZuvexButton;

//! The current project task at the top of its chats: what is done and left, and three actions:
//! continue it in the active chat, mark it done on the console, hide the card. A failed action
//! leaves the card in place and says why.
class DealCard final : public QWidget
{
    Q_OBJECT

public:
    //! Shows the workspace's current task; `workspace` is borrowed.
    explicit DealCard(Workspace* workspace, QWidget* parent = nullptr);

    //! The task shown, or none.
    const std::optional<Workspace::TaskRef>& task() const { return m_task; }
    //! The text of the last failed action, until the next action or another task.
    const std::optional<QString>& failure() const { return m_failure; }

    void continueWork();
    void markDone();
    void hideTask();

Q_SIGNALS:
    void failureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void fill();
    void setFailure(std::optional<QString> failure);
    void paintTokens();
    QCoro::Task<void> sendContinue();
    QCoro::Task<void> sendDone();

    QPointer<Workspace> m_workspace;
    std::optional<Workspace::TaskRef> m_task;
    std::optional<QString> m_failure;
    bool m_marking = false;
    KitLabel* m_title;
    KitLabel* m_posted;
    LeadLabel* m_summary;
    LeadLabel* m_remaining;
    KitLabel* m_file;
    ZuvexButton* m_continue;
    ZuvexButton* m_done;
    QPushButton* m_hide;
    QLabel* m_failureLabel;
};

} // namespace zuvex
