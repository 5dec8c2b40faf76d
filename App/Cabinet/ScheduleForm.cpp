/*
 * Builds the new-schedule sheet and keeps everything entered in m_fields, which is the one source
 * for the submission. The editors' signals write into m_fields, and refresh() derives the visible
 * timing page, the failure line and the submit button from it and from SchedulesState. The
 * constructor has to build the widgets first, then connect them in follow(), then fill and refresh
 * them. Submitting hands the fields to SchedulesState; its created signal accepts the dialog,
 * while a failure comes back through changed and leaves the sheet open with its entries.
 */
#include "App/Cabinet/ScheduleForm.h"

#include "App/Cabinet/ScheduleText.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Panel.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/State/SchedulesState.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The when block's caption above its choice.
QWidget* captioned(const QString& title, QWidget* content, QWidget* parent)
{
    // The box takes ownership of content, so a caller may pass a widget that has no parent yet, as
    // whenBlock() does.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new KitLabel(title, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, box));
    content->setParent(box);
    column->addWidget(content);
    return box;
}

} // namespace

// The member pointers have no initial values, so the four builders must run before follow(),
// fillProjects() and refresh(), which dereference them. The failure line is also needed before the
// first refresh().
ScheduleForm::ScheduleForm(SchedulesState* schedules, QWidget* parent) : QDialog(parent), m_schedules(schedules)
{
    setObjectName(u"scheduleForm"_s);
    setWindowTitle(u"Новое расписание"_s);
    setWindowModality(Qt::WindowModal);
    // Accepting or rejecting also deletes the sheet, so whoever keeps a pointer to it needs one
    // that clears itself, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // The dialog is held at its size hint: it grows when the failure line appears, shrinks when
    // the line is hidden, and can't be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new KitLabel(u"Новое расписание"_s, Theme::font(15, QFont::DemiBold), KitLabel::Ink::primary, this));
    layout->addWidget(projectField());
    layout->addWidget(promptBlock());
    layout->addWidget(whenBlock());
    m_failureLine = new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::primary, this);
    m_failureLine->setObjectName(u"formFailure"_s);
    // The sheet is 560 wide and its side margins are 24 each, so 560 - 48 = 512 is left for the
    // text. The prompt's well uses the same width.
    m_failureLine->setFixedWidth(560 - 48);
    layout->addWidget(m_failureLine);
    layout->addLayout(buttonRow());
    follow();
    fillProjects();
    refresh();
}

// The picker starts empty; fillProjects() puts the projects in, and does so again whenever the
// store's list changes.
QWidget* ScheduleForm::projectField()
{
    m_projectPicker = new QComboBox;
    m_projectPicker->setObjectName(u"projectPicker"_s);
    m_projectPicker->setAccessibleName(u"Проект"_s);
    m_projectPicker->setMaximumWidth(320);
    m_projectPicker->setMinimumWidth(200);
    m_projectPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return new FieldLabel(u"Проект"_s, m_projectPicker, this);
}

QWidget* ScheduleForm::promptBlock()
{
    // 560 wide with the padding; the prompt scrolls inside its well instead of growing the sheet.
    auto* well = new Panel(Panel::Shape{.fill = 1, .border = true, .radius = 12, .inset = true}, this);
    well->setFixedSize(560 - 48, 110);
    auto* wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(8, 8, 8, 8);
    m_promptEditor = new QPlainTextEdit(well);
    m_promptEditor->setObjectName(u"promptEditor"_s);
    m_promptEditor->setAccessibleName(u"Поручение"_s);
    m_promptEditor->setFrameShape(QFrame::NoFrame);
    m_promptEditor->setFont(Theme::font(Theme::bodySize));
    m_promptEditor->setPlaceholderText(
        u"Например: собери сводку по заказам за вчера и положи отчёт в папку отчётов"_s);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the editor.
    m_promptEditor->setTabChangesFocus(true);
    m_promptEditor->document()->setDocumentMargin(0);
    // The editor's own background is made transparent, both in the palette and on the viewport, so
    // that the panel behind it shows through as the well.
    QPalette clear = m_promptEditor->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_promptEditor->setPalette(clear);
    m_promptEditor->viewport()->setAutoFillBackground(false);
    wellLayout->addWidget(m_promptEditor);
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new KitLabel(u"Поручение"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary));
    column->addWidget(well);
    return block;
}

// The starting values are read from m_fields before follow() makes any connection, so setting them
// here doesn't write back into the fields. The stack's page order is fixed: 0 is the time of day
// and 1 is the interval, and refresh() selects pages by these numbers.
QWidget* ScheduleForm::whenBlock()
{
    auto* choice = new QWidget;
    auto* choiceRow = new QHBoxLayout(choice);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(12);
    // Each segment carries the value that follow() stores in m_fields.daily: true for every day,
    // false for an interval.
    m_kind = new Segmented({{true, u"Каждый день"_s}, {false, u"С интервалом"_s}}, false, choice);
    m_kind->setObjectName(u"scheduleKind"_s);
    m_kind->setSelection(m_fields.daily);
    choiceRow->addWidget(m_kind);
    m_when = new QStackedWidget(choice);
    auto* atTime = new QWidget;
    auto* atRow = new QHBoxLayout(atTime);
    atRow->setContentsMargins(0, 0, 0, 0);
    atRow->setSpacing(8);
    atRow->addWidget(new KitLabel(u"в"_s, Theme::font(Theme::bodySize), KitLabel::Ink::secondary));
    m_timeEdit = new QTimeEdit(m_fields.time);
    m_timeEdit->setObjectName(u"scheduleTime"_s);
    m_timeEdit->setAccessibleName(u"Время"_s);
    m_timeEdit->setDisplayFormat(u"HH:mm"_s);
    atRow->addWidget(m_timeEdit);
    atRow->addStretch(1);
    m_when->addWidget(atTime);
    m_intervalPicker = new QComboBox;
    m_intervalPicker->setObjectName(u"scheduleInterval"_s);
    m_intervalPicker->setAccessibleName(u"Интервал"_s);
    // Each item carries its minutes as data, so the number is never parsed back from the text. For
    // 60 the item reads "каждый час" and carries 60.
    for (qint64 m : ScheduleFormState::intervalChoices())
        m_intervalPicker->addItem(intervalText(m).toLower(), m);
    // Items were added in the order of intervalChoices(), so a position in that list is also the
    // picker's index. Minutes that aren't among the choices give -1, and the picker then shows
    // nothing selected.
    m_intervalPicker->setCurrentIndex(int(ScheduleFormState::intervalChoices().indexOf(m_fields.minutes)));
    auto* interval = new QWidget;
    auto* intervalRow = new QHBoxLayout(interval);
    intervalRow->setContentsMargins(0, 0, 0, 0);
    intervalRow->addWidget(m_intervalPicker);
    intervalRow->addStretch(1);
    m_when->addWidget(interval);
    choiceRow->addWidget(m_when);
    choiceRow->addStretch(1);
    return captioned(u"Когда"_s, choice, this);
}

QLayout* ScheduleForm::buttonRow()
{
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new ZuvexButton(ZuvexButton::Kind::bordered, u"Отмена"_s, this);
    m_cancel->setObjectName(u"cancelButton"_s);
    // Push buttons in a dialog are auto-default, so a focused cancel button would take over Enter.
    // With that off, Enter stays with the submit button, which is the default one.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_submit = new ZuvexButton(ZuvexButton::Kind::primary, u"Поставить в расписание"_s, this);
    m_submit->setObjectName(u"submitButton"_s);
    m_submit->setSymbol(symbolGlyph(u"clock"));
    m_submit->setDefault(true);
    buttons->addWidget(m_submit);
    return buttons;
}

// What the owner enters goes into the fields; the submission's course comes from the section.
void ScheduleForm::follow()
{
    // The activated signal comes only from the user's own choice. Refilling the picker in code
    // therefore can't overwrite m_fields.project.
    connect(m_projectPicker, &QComboBox::activated, this, [this](int index) {
        m_fields.project = m_projectPicker->itemData(index).toString();
        refresh();
    });
    // Refreshed on each edit, because whether the form can be submitted is worked out anew from
    // the fields.
    connect(m_promptEditor, &QPlainTextEdit::textChanged, this, [this] {
        m_fields.prompt = m_promptEditor->toPlainText();
        refresh();
    });
    connect(m_kind, &Segmented::selectionChanged, this, [this](const QVariant& value) {
        m_fields.daily = value.toBool();
        refresh();
    });
    connect(m_timeEdit, &QTimeEdit::timeChanged, this, [this](QTime time) { m_fields.time = time; });
    connect(m_intervalPicker, &QComboBox::activated, this, [this](int index) {
        m_fields.minutes = m_intervalPicker->itemData(index).toLongLong();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &ScheduleForm::submit);
    // Without a state the sheet can still be filled in and cancelled, but submit() returns without
    // sending anything.
    if (!m_schedules)
        return;
    connect(m_schedules, &SchedulesState::changed, this, &ScheduleForm::refresh);
    // Accepting closes the sheet and, through WA_DeleteOnClose, deletes it.
    connect(m_schedules, &SchedulesState::created, this, &QDialog::accept);
    if (RelayStore* store = m_schedules->store())
        connect(store, &RelayStore::projectsChanged, this, &ScheduleForm::fillProjects);
}

// The project is picked when the sheet appears rather than in the constructor, so the choice is
// made from the projects the store has at that moment. Focus then goes to the prompt instead of
// the picker, which comes first in the sheet.
void ScheduleForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    pickProject();
    m_promptEditor->setFocus();
}

// m_schedules is a QPointer, so a state that has been destroyed reads as null and counts as having
// no failure. saving() treats it the same way.
std::optional<QString> ScheduleForm::failure() const
{
    return m_schedules ? m_schedules->creationFailure() : std::nullopt;
}

bool ScheduleForm::saving() const
{
    return m_schedules && m_schedules->creating();
}

// The fields choose first and the picker is filled afterwards, because fillProjects() selects the
// row that matches m_fields.project. Without a store the field keeps its value and the list is
// left empty.
void ScheduleForm::pickProject()
{
    if (RelayStore* store = m_schedules ? m_schedules->store() : nullptr)
        m_fields.pickProject(store->projects());
    fillProjects();
    refresh();
}

void ScheduleForm::fillProjects()
{
    // Clearing, adding and selecting would each report a changed index; the picker stays silent
    // until the function returns.
    const QSignalBlocker quiet(m_projectPicker);
    m_projectPicker->clear();
    // Archived projects are left out, so picker rows don't line up with the store's list and the
    // name is kept as item data for the lookup. With A, archived B and C, the rows are A at 0 and
    // C at 1; choosing C selects row 1, and choosing B finds -1.
    if (RelayStore* store = m_schedules ? m_schedules->store() : nullptr)
        for (const RelayProject& p : store->projects())
            if (!p.archived)
                m_projectPicker->addItem(p.name, p.name);
    // A chosen project that is no longer listed stays chosen, as the picker shows none.
    m_projectPicker->setCurrentIndex(m_projectPicker->findData(m_fields.project));
}

// Only reads the fields and the state, so it can be called after any change and any number of
// times.
void ScheduleForm::refresh()
{
    m_when->setCurrentIndex(m_fields.daily ? 0 : 1);
    const std::optional<QString> failed = failure();
    m_failureLine->setText(failed.value_or(QString()));
    m_failureLine->setStateInk(KitLabel::Ink::danger);
    m_failureLine->setVisible(failed.has_value());
    m_submit->setEnabled(m_fields.canSubmit(saving()));
}

// The check is repeated here because this method is public and can be called without the button,
// whose disabled state would otherwise be the only guard against a second submission while one is
// being saved.
void ScheduleForm::submit()
{
    if (!m_schedules || !m_fields.canSubmit(saving()))
        return;
    // Not tied to the sheet: after an early "Отмена" the schedule still goes and the list is read.
    QCoro::Task<void> task = m_schedules->create(m_fields.submission());
    // Dropping a QCoro task doesn't cancel its coroutine, so the creation goes on after this
    // handle is gone.
    Q_UNUSED(task);
}

} // namespace zuvex
