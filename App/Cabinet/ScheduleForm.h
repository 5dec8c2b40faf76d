#pragma once

#include "App/State/ScheduleFormState.h"

#include <QDialog>
#include <QPointer>
#include <QTime>

#include <optional>

class QComboBox;
class QPlainTextEdit;
class QStackedWidget;
class QTimeEdit;

namespace zuvex {

class KitLabel;
class SchedulesState;
class Segmented;
class ZuvexButton;

//! The window-modal sheet in which a new schedule is written: project, prompt and when it runs.
//! Shown with open(); it closes itself once the console has taken the schedule and the list has
//! been read again.
class ScheduleForm final : public QDialog
{
    Q_OBJECT

public:
    ScheduleForm(SchedulesState* schedules, QWidget* parent = nullptr);

    const QString& project() const { return m_fields.project; }
    const QString& prompt() const { return m_fields.prompt; }
    bool daily() const { return m_fields.daily; }
    QTime time() const { return m_fields.time; }
    qint64 minutes() const { return m_fields.minutes; }
    std::optional<QString> failure() const;
    bool saving() const;

    void pickProject();
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* projectField();
    QWidget* promptBlock();
    QWidget* whenBlock();
    QLayout* buttonRow();
    void follow();
    void fillProjects();
    void refresh();

    QPointer<SchedulesState> m_schedules;
    ScheduleFormState m_fields;

    QComboBox* m_projectPicker;
    QPlainTextEdit* m_promptEditor;
    Segmented* m_kind;
    QStackedWidget* m_when;
    QTimeEdit* m_timeEdit;
    QComboBox* m_intervalPicker;
    KitLabel* m_failureLine;
    ZuvexButton* m_cancel;
    ZuvexButton* m_submit;
};

} // namespace zuvex
