#pragma once

#include "ZuvexCore/Relay/RelayProject.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QPlainTextEdit;
class QStackedWidget;
class QTimeEdit;

namespace zuvex {

class KitLabel;
class RelayAPI;
class RelayStore;
class Segmented;
class ZuvexButton;

//! The window-modal sheet in which a new schedule is written: project, prompt and when it runs.
//! Shown with open(); it closes itself once the console has taken the schedule and `done` has run.
class ScheduleForm final : public QDialog
{
    Q_OBJECT

public:
    using Done = std::function<QCoro::Task<void>()>;

    ScheduleForm(RelayStore* store, Done done, QWidget* parent = nullptr);

    //! The periods the interval picker offers, in minutes, in its order.
    static const QList<qint64>& intervalChoices();
    //! The name of the first project that is not archived; empty when there is none.
    static QString firstActiveProject(const QList<RelayProject>& projects);
    static bool canSubmit(const QString& prompt, const QString& project, bool saving);
    //! Hour and minute as the console keeps a daily time: "07:05".
    static QString timeText(QTime time);
    //! What a failed submission shows: the console's "нет проекта" in the owner's words, else as is.
    static QString submitFailureText(const QString& text);
    //! Shown instead of sending when there is no console client.
    static QString noConnectionText();

    const QString& project() const { return m_project; }
    const QString& prompt() const { return m_prompt; }
    bool daily() const { return m_daily; }
    QTime time() const { return m_time; }
    qint64 minutes() const { return m_minutes; }
    const std::optional<QString>& failure() const { return m_failure; }
    bool saving() const { return m_saving; }

    void pickProject();
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runSubmit(QPointer<ScheduleForm> self, std::shared_ptr<RelayAPI> api, Done done,
                                       QString project, QString prompt, bool daily, QString time, qint64 minutes);
    void fillProjects();
    void refresh();

    QPointer<RelayStore> m_store;
    Done m_done;
    QString m_project;
    QString m_prompt;
    bool m_daily = true;
    QTime m_time{9, 0};
    qint64 m_minutes = 60;
    std::optional<QString> m_failure;
    bool m_saving = false;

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
