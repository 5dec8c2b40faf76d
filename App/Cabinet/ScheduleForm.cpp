#include "App/Cabinet/ScheduleForm.h"

#include "App/Cabinet/ScheduleText.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "ZuvexCore/Cabinet/ScheduleAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The rounded well the prompt is typed in.
class PromptWell final : public QFrame
{
public:
    explicit PromptWell(QWidget* parent) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Tokens t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        path.addRoundedRect(box, 12, 12);
        p.fillPath(path, withOpacity(t.primary, 0.07));
        p.setPen(QPen(withOpacity(t.primary, 0.13), 1));
        p.drawPath(path);
    }
};

// The when block's caption above its choice.
QWidget* captioned(const QString& title, QWidget* content, QWidget* parent)
{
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

const QList<qint64>& ScheduleForm::intervalChoices()
{
    static const QList<qint64> choices{5, 10, 15, 30, 60, 120, 180, 360, 720};
    return choices;
}

QString ScheduleForm::firstActiveProject(const QList<RelayProject>& projects)
{
    for (const RelayProject& p : projects)
        if (!p.archived)
            return p.name;
    return {};
}

bool ScheduleForm::canSubmit(const QString& prompt, const QString& project, bool saving)
{
    return !prompt.trimmed().isEmpty() && !project.isEmpty() && !saving;
}

QString ScheduleForm::timeText(QTime time)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(time, u"HH:mm"_s);
}

QString ScheduleForm::submitFailureText(const QString& text)
{
    if (text == u"нет проекта"_s)
        return u"Такого проекта нет в прежней консоли."_s;
    return text;
}

QString ScheduleForm::noConnectionText()
{
    return u"Нет связи с сервером — задание не поставлено"_s;
}

ScheduleForm::ScheduleForm(RelayStore* store, Done done, QWidget* parent)
    : QDialog(parent), m_store(store), m_done(std::move(done))
{
    setObjectName(u"scheduleForm"_s);
    setWindowTitle(u"Новое расписание"_s);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new KitLabel(u"Новое расписание"_s, Theme::font(15, QFont::DemiBold), KitLabel::Ink::primary, this);
    layout->addWidget(title);

    m_projectPicker = new QComboBox;
    m_projectPicker->setObjectName(u"projectPicker"_s);
    m_projectPicker->setAccessibleName(u"Проект"_s);
    m_projectPicker->setMaximumWidth(320);
    m_projectPicker->setMinimumWidth(200);
    m_projectPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(new FieldLabel(u"Проект"_s, m_projectPicker, this));

    // 560 wide with the padding; the prompt scrolls inside its well instead of growing the sheet.
    auto* well = new PromptWell(this);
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
    m_promptEditor->setTabChangesFocus(true);
    m_promptEditor->document()->setDocumentMargin(0);
    QPalette clear = m_promptEditor->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_promptEditor->setPalette(clear);
    m_promptEditor->viewport()->setAutoFillBackground(false);
    wellLayout->addWidget(m_promptEditor);
    auto* promptBlock = new QWidget(this);
    auto* promptColumn = new QVBoxLayout(promptBlock);
    promptColumn->setContentsMargins(0, 0, 0, 0);
    promptColumn->setSpacing(6);
    promptColumn->addWidget(new KitLabel(u"Поручение"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary));
    promptColumn->addWidget(well);
    layout->addWidget(promptBlock);

    auto* choice = new QWidget;
    auto* choiceRow = new QHBoxLayout(choice);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(12);
    m_kind = new Segmented({{true, u"Каждый день"_s}, {false, u"С интервалом"_s}}, false, choice);
    m_kind->setObjectName(u"scheduleKind"_s);
    m_kind->setSelection(true);
    choiceRow->addWidget(m_kind);
    m_when = new QStackedWidget(choice);
    auto* atTime = new QWidget;
    auto* atRow = new QHBoxLayout(atTime);
    atRow->setContentsMargins(0, 0, 0, 0);
    atRow->setSpacing(8);
    atRow->addWidget(new KitLabel(u"в"_s, Theme::font(Theme::bodySize), KitLabel::Ink::secondary));
    m_timeEdit = new QTimeEdit(m_time);
    m_timeEdit->setObjectName(u"scheduleTime"_s);
    m_timeEdit->setAccessibleName(u"Время"_s);
    m_timeEdit->setDisplayFormat(u"HH:mm"_s);
    atRow->addWidget(m_timeEdit);
    atRow->addStretch(1);
    m_when->addWidget(atTime);
    m_intervalPicker = new QComboBox;
    m_intervalPicker->setObjectName(u"scheduleInterval"_s);
    m_intervalPicker->setAccessibleName(u"Интервал"_s);
    for (qint64 m : intervalChoices())
        m_intervalPicker->addItem(intervalText(m).toLower(), m);
    m_intervalPicker->setCurrentIndex(int(intervalChoices().indexOf(m_minutes)));
    auto* interval = new QWidget;
    auto* intervalRow = new QHBoxLayout(interval);
    intervalRow->setContentsMargins(0, 0, 0, 0);
    intervalRow->addWidget(m_intervalPicker);
    intervalRow->addStretch(1);
    m_when->addWidget(interval);
    choiceRow->addWidget(m_when);
    choiceRow->addStretch(1);
    layout->addWidget(captioned(u"Когда"_s, choice, this));

    m_failureLine = new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::primary, this);
    m_failureLine->setObjectName(u"formFailure"_s);
    m_failureLine->setFixedWidth(560 - 48);
    layout->addWidget(m_failureLine);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new ZuvexButton(ZuvexButton::Kind::bordered, u"Отмена"_s, this);
    m_cancel->setObjectName(u"cancelButton"_s);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_submit = new ZuvexButton(ZuvexButton::Kind::primary, u"Поставить в расписание"_s, this);
    m_submit->setObjectName(u"submitButton"_s);
    m_submit->setSymbol(symbolGlyph(u"clock"));
    m_submit->setDefault(true);
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);

    connect(m_projectPicker, &QComboBox::activated, this, [this](int index) {
        m_project = m_projectPicker->itemData(index).toString();
        refresh();
    });
    connect(m_promptEditor, &QPlainTextEdit::textChanged, this, [this] {
        m_prompt = m_promptEditor->toPlainText();
        refresh();
    });
    connect(m_kind, &Segmented::selectionChanged, this, [this](const QVariant& value) {
        m_daily = value.toBool();
        refresh();
    });
    connect(m_timeEdit, &QTimeEdit::timeChanged, this, [this](QTime time) { m_time = time; });
    connect(m_intervalPicker, &QComboBox::activated, this, [this](int index) {
        m_minutes = m_intervalPicker->itemData(index).toLongLong();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &ScheduleForm::submit);
    if (m_store)
        connect(m_store, &RelayStore::projectsChanged, this, &ScheduleForm::fillProjects);
    fillProjects();
    refresh();
}

void ScheduleForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    pickProject();
    m_promptEditor->setFocus();
}

void ScheduleForm::pickProject()
{
    if (m_project.isEmpty() && m_store)
        m_project = firstActiveProject(m_store->projects());
    fillProjects();
    refresh();
}

void ScheduleForm::fillProjects()
{
    const QSignalBlocker quiet(m_projectPicker);
    m_projectPicker->clear();
    if (m_store)
        for (const RelayProject& p : m_store->projects())
            if (!p.archived)
                m_projectPicker->addItem(p.name, p.name);
    // A chosen project that is no longer listed stays chosen, as the picker shows none.
    m_projectPicker->setCurrentIndex(m_projectPicker->findData(m_project));
}

void ScheduleForm::refresh()
{
    m_when->setCurrentIndex(m_daily ? 0 : 1);
    m_failureLine->setText(m_failure.value_or(QString()));
    m_failureLine->setStateInk(KitLabel::Ink::danger);
    m_failureLine->setVisible(m_failure.has_value());
    m_submit->setEnabled(canSubmit(m_prompt, m_project, m_saving));
}

void ScheduleForm::submit()
{
    if (!canSubmit(m_prompt, m_project, m_saving))
        return;
    m_failure.reset();
    m_saving = true;
    refresh();
    const std::shared_ptr<RelayAPI> api = m_store ? m_store->api() : nullptr;
    QCoro::Task<void> task = runSubmit(this, api, m_done, m_project, m_prompt.trimmed(), m_daily, timeText(m_time),
                                       m_minutes);
    Q_UNUSED(task);
}

QCoro::Task<void> ScheduleForm::runSubmit(QPointer<ScheduleForm> self, std::shared_ptr<RelayAPI> api, Done done,
                                          QString project, QString prompt, bool daily, QString time, qint64 minutes)
{
    // Without a console nothing can be scheduled: the form stays open with what was typed.
    if (!api) {
        self->m_failure = noConnectionText();
        self->m_saving = false;
        self->refresh();
        co_return;
    }
    std::optional<QString> failure;
    try {
        auto call = ScheduleAPI::addSchedule(*api, std::move(project), std::move(prompt), daily, std::move(time),
                                             minutes);
        co_await call;
    } catch (...) {
        failure = submitFailureText(RelayError::failureText(std::current_exception()));
    }
    if (failure) {
        if (!self)
            co_return;
        self->m_failure = failure;
        self->m_saving = false;
        self->refresh();
        co_return;
    }
    // The request outlives an early "Отмена": the list is reloaded whether or not the form is still there.
    if (done) {
        auto reload = done();
        co_await reload;
    }
    if (!self)
        co_return;
    self->m_saving = false;
    self->accept();
}

} // namespace zuvex
