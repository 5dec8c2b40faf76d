/*
 * Shows the schedules held by a SchedulesState and passes the owner's actions back to it. The
 * first appearance starts the load; from then on the state's changed signal leads to refresh(),
 * which rebuilds the rows only when the list differs. Switching and deleting go from a row to the
 * state and never edit the rows' data directly. New schedules are written in a ScheduleForm that
 * shares the same state, so both follow its changes.
 */
#include "App/Cabinet/SchedulesSection.h"

#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/ScheduleForm.h"
#include "App/Cabinet/ScheduleText.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Switch.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

// The state is a child of this widget, so it lives as long as the section and can be shared with
// the sheet, which is a child as well.
SchedulesSection::SchedulesSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_state(new SchedulesState(store, this))
{
    setObjectName(u"schedulesSection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    outer->addWidget(body);

    body->addWidget(new SectionLead(u"Задания, которые агент берёт сам по времени: каждый день в назначенный час "
                                    u"или каждые N минут. Текст — как если бы вы написали его в чате."_s));
    auto* actions = new QWidget;
    auto* actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    auto* add = new ZuvexButton(ZuvexButton::Kind::primary, u"Новое расписание"_s, actions);
    add->setObjectName(u"newSchedule"_s);
    add->setSymbol(symbolGlyph(u"plus"));
    actionsRow->addWidget(add);
    actionsRow->addStretch(1);
    body->addWidget(actions);

    m_failureLine = new KitLabel(QString(), Theme::font(Theme::calloutSize));
    m_failureLine->setObjectName(u"schedulesFailure"_s);
    body->addWidget(m_failureLine);
    m_spinner = new BusySpinner;
    m_spinner->setObjectName(u"schedulesSpinner"_s);
    body->addWidget(m_spinner);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    body->addWidget(m_rows);
    m_empty = new KitLabel(u"Пока ни одного задания. Например: «каждый день в 09:00 собери сводку по заказам за вчера»."_s,
                           Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_empty->setObjectName(u"schedulesEmpty"_s);
    body->addWidget(m_empty);

    connect(add, &QPushButton::clicked, this, &SchedulesSection::compose);
    connect(m_state, &SchedulesState::changed, this, &SchedulesSection::refresh);
    // Nothing has been reported as changed yet, so this first call decides which of the spinner,
    // the rows and the empty text is visible.
    refresh();
}

void SchedulesSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window keeps a shown section alive, so its first appearance is the only one that loads.
    if (m_appeared)
        return;
    // Set before the load starts, so being hidden and shown again while it is still running
    // doesn't start another.
    m_appeared = true;
    QCoro::Task<void> task = m_state->load();
    Q_UNUSED(task);
}

// One sheet at a time: m_form is a QPointer that empties itself once the closed sheet is deleted,
// and until then another call does nothing.
void SchedulesSection::compose()
{
    if (m_form)
        return;
    // Has to come before the sheet is made, because its constructor already reads the creation
    // failure and would show the one left from an earlier attempt.
    m_state->forgetCreationFailure();
    m_form = new ScheduleForm(m_state, this);
    m_composing = true;
    // m_composing drops as soon as the dialog finishes, whereas m_form stays set until the dialog
    // object is really deleted.
    connect(m_form, &QDialog::finished, this, [this] { m_composing = false; });
    m_form->open();
}

void SchedulesSection::askRemoval(const Schedule& schedule)
{
    // A copy is kept while the question is open, so a reload that replaces the list meanwhile
    // doesn't change what is being deleted.
    m_removing = schedule;
    auto* alert = new ConfirmDialog(u"Удалить задание?"_s, promptHeadline(schedule.prompt), u"Удалить"_s, this,
                                    ConfirmDialog::Role::destructive);
    alert->setObjectName(u"removeAlert"_s);
    // This has to run before the finished handler below, which empties m_removing on either
    // answer; after that there would be nothing left to remove.
    connect(alert, &QDialog::accepted, this, [this] {
        if (!m_removing)
            return;
        QCoro::Task<void> task = m_state->remove(*m_removing);
        Q_UNUSED(task);
    });
    connect(alert, &QDialog::finished, this, [this] { m_removing.reset(); });
    alert->open();
}

// Nothing is changed on screen here; the new value shows once the state reports a different list.
void SchedulesSection::flip(const Schedule& schedule)
{
    QCoro::Task<void> task = m_state->flip(schedule);
    Q_UNUSED(task);
}

// The handlers capture the schedule by value, because the list it came from can be replaced while
// the row still exists.
QWidget* SchedulesSection::row(const Schedule& schedule)
{
    auto* trailing = new QWidget;
    auto* controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    auto* remove = new IconButton(u"trash"_s, u"Удалить"_s, std::nullopt,
                                  [this, schedule] { askRemoval(schedule); }, trailing);
    remove->setObjectName(u"removeSchedule"_s);
    controls->addWidget(remove);
    auto* toggle = new Switch(trailing);
    toggle->setObjectName(u"scheduleSwitch"_s);
    toggle->setChecked(schedule.enabled);
    // The tip names what a click will do, not the present state: an enabled schedule offers
    // "Выключить".
    const QString tip = schedule.enabled ? u"Выключить"_s : u"Включить"_s;
    toggle->setToolTip(tip);
    toggle->setAccessibleName(tip);
    controls->addWidget(toggle);

    auto* item = new RowItem(symbolGlyph(u"clock"), scheduleWhenText(schedule),
                             schedule.project + u" · «"_s + promptHeadline(schedule.prompt) + u"»"_s, std::nullopt,
                             {}, symbolGlyph(u"chevron.right"), trailing);
    item->setObjectName(u"scheduleRow"_s);
    if (!schedule.enabled) {
        // The effect fades the whole row, its buttons included, but they keep working, so a
        // disabled schedule can still be switched on or deleted.
        auto* dim = new QGraphicsOpacityEffect(item);
        dim->setOpacity(0.6);
        item->setGraphicsEffect(dim);
    }
    // By the time clicked arrives the switch has already toggled itself. For an enabled schedule
    // it now stands at off, is put back to on, and only then is the flip requested. The signal is
    // clicked rather than toggled, so putting it back doesn't come here again.
    connect(toggle, &QAbstractButton::clicked, this, [this, toggle, schedule] {
        // The switch shows the loaded value until a reload replaces the list.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(schedule.enabled);
        flip(schedule);
    });
    return item;
}

void SchedulesSection::refresh()
{
    const std::optional<QString> failure = m_state->failure();
    m_failureLine->setText(failure.value_or(QString()));
    m_failureLine->setStateInk(KitLabel::Ink::danger);
    m_failureLine->setVisible(failure.has_value());
    const QList<Schedule>& plans = m_state->plans();
    // Compared by value, so a change that only concerns loading or a failure keeps the existing
    // rows and their widgets.
    if (m_shown != plans) {
        // Deleted later, not now: a row's own switch may be the one whose click led here.
        clearRows(m_rowsLayout);
        // Shown at once, not when the layout gets to it, so the list is whole as soon as it is set.
        for (const Schedule& schedule : plans) {
            QWidget* made = row(schedule);
            m_rowsLayout->addWidget(made);
            made->show();
        }
        m_shown = plans;
    }
    // Exactly one of the spinner, the rows and the empty text is visible. While loading, the rows
    // are only hidden, so an unchanged list comes back without being rebuilt. The failure line is
    // independent of the three.
    const bool loading = m_state->loading();
    m_spinner->setVisible(loading);
    m_rows->setVisible(!loading && !plans.isEmpty());
    m_empty->setVisible(!loading && plans.isEmpty());
}

} // namespace zuvex
