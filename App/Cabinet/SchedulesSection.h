#pragma once

#include "App/Cabinet/ScheduleForm.h"
#include "App/State/SchedulesState.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class KitLabel;
class RelayStore;
class ZuvexButton;

//! The cabinet's schedules: the console's standing orders, each switched on or off or deleted
//! from its row, and the sheet in which a new one is written.
class SchedulesSection final : public QWidget
{
    Q_OBJECT

public:
    explicit SchedulesSection(RelayStore* store, QWidget* parent = nullptr);

    SchedulesState& state() const { return *m_state; }
    bool composing() const { return m_composing; }
    const std::optional<Schedule>& removing() const { return m_removing; }
    //! The open sheet, if any.
    ScheduleForm* form() const { return m_form; }

    void compose();
    //! Asks before deleting; nothing is sent until the owner confirms.
    void askRemoval(const Schedule& schedule);
    void flip(const Schedule& schedule);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* row(const Schedule& schedule);
    void refresh();

    SchedulesState* m_state;
    QList<Schedule> m_shown; //!< what the rows were made from
    bool m_composing = false;
    std::optional<Schedule> m_removing;
    bool m_appeared = false;
    QPointer<ScheduleForm> m_form;

    KitLabel* m_failureLine;
    QWidget* m_spinner;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    KitLabel* m_empty;
};

} // namespace zuvex
