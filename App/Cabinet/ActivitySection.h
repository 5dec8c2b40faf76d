#pragma once

#include "App/State/ActivityState.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class KitLabel;
class RelayStore;
class Workspace;

//! The latest chats across all projects, agents' own runs included; a row opens its chat as a tab.
class ActivitySection final : public QWidget
{
    Q_OBJECT

public:
    using Item = ActivityState::Item;

    ActivitySection(RelayStore* store, Workspace* workspace, QWidget* parent = nullptr);

    ActivityState* state() const { return m_state; }
    //! Reads the list; a failure keeps the rows of an earlier read and shows nothing.
    QCoro::Task<void> load() { return m_state->load(); }
    //! A chat that did not open says why above the rows.
    void open(const Item& item) { m_state->open(item); }

    const QList<Item>& items() const { return m_state->items(); }
    const std::optional<QString>& openFailure() const { return m_state->openFailure(); }
    bool loading() const { return m_state->loading(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    ActivityState* m_state;
    QList<Item> m_shown; //!< what the rows were made from
    bool m_appeared = false;

    QWidget* m_spinner;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    KitLabel* m_empty;
    KitLabel* m_openFailureText;
};

} // namespace zuvex
