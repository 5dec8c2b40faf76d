#pragma once

#include "App/Cabinet/ScheduleForm.h"
#include "ZuvexCore/Cabinet/Schedule.h"

#include <QCoroTask>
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

    //! Reads the list again; a failure keeps the list and shows its text until a load succeeds.
    QCoro::Task<void> load();

    const QList<Schedule>& plans() const { return m_plans; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& failure() const { return m_failure; }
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
    static QCoro::Task<void> runLoad(QPointer<SchedulesSection> self);
    static QCoro::Task<void> runFlip(QPointer<SchedulesSection> self, Schedule schedule);
    static QCoro::Task<void> runRemove(QPointer<SchedulesSection> self, Schedule schedule);
    QWidget* row(const Schedule& schedule);
    void refresh();

    QPointer<RelayStore> m_store;
    QList<Schedule> m_plans;
    QList<Schedule> m_shown; //!< what the rows were made from
    bool m_loading = true;
    std::optional<QString> m_failure;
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
