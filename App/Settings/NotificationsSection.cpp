/*
 * Builds the notification settings page from blocks of switches and hour pickers, with Preferences
 * as the one place where choices are kept. The quiet-hours controls write a preference, and its
 * changed signal leads back to syncQuiet, which sets them from what is stored. Project switches
 * write through Notifier and then read the muted list again, so m_muted mirrors the preference.
 * Project rows are rebuilt when the store reports a change. Whether the desktop refuses
 * notifications is asked at the first show, and the answer decides if the hint at the top appears.
 */
#include "App/Settings/NotificationsSection.h"

#include "App/Kit/Card.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/Preferences.h"
#include "App/State/Notifier.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The widget has no parent yet, so the caller must put it in a block or a layout. Callers reach
// the column again through layout(), so it has to stay the widget's own layout.
QWidget* stack(int spacing)
{
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return column;
}

} // namespace

// The index is not checked: it must lie between 0 and the number of kinds less one, as it does
// when buildKinds counts along Notifier::allKinds.
NotificationsSection::KindRow NotificationsSection::kindRow(int kindIndex)
{
    static const KindRow rows[] = {
        {u"Работа закончена"_s, u"Итог одной строкой — нажмите, чтобы открыть разговор"_s},
        {u"Агент спрашивает или просит разрешения"_s, u"Ответить и разрешить можно прямо из уведомления"_s},
        {u"Отчёты автономных прогонов"_s, u"Расписания и ночные прогоны — с цифрами итога"_s},
        {u"Лимит подписки выше 85%"_s, u"Чтобы успеть сменить модель"_s},
        {u"Каждый шаг агента"_s, u"Шумно — для отладки"_s},
    };
    // A kind added to the notifier without a text here stops the build. The lengths are compared
    // but not the order, so a reordering there must be repeated in the table by hand.
    static_assert(std::size(rows) == std::size(Notifier::allKinds));
    return rows[kindIndex];
}

// The number is padded to two digits: 7 becomes "07" and then "07:00", while 23 is wide enough
// already and gives "23:00".
QString NotificationsSection::hourText(int hour)
{
    return QString::number(hour).rightJustified(2, u'0') + u":00"_s;
}

NotificationsSection::NotificationsSection(RelayStore* store, Notifier* notifier, Preferences* preferences,
                                           QWidget* parent)
    : QWidget(parent), m_store(store), m_notifier(notifier), m_preferences(preferences)
{
    auto* body = new SectionBody(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(body);

    // Starts hidden and stays so until askSystem has an answer, so the page does not claim a
    // refusal that nobody has reported yet.
    m_hint = new RowItem(std::nullopt, u"Система не пускает уведомления"_s,
                         u"Разрешите их в настройках рабочего стола → Уведомления → ZUVEX AI."_s, std::nullopt, {},
                         QString());
    m_hint->setObjectName(u"systemHint"_s);
    m_hint->setVisible(false);
    body->addWidget(m_hint);
    body->addWidget(buildKinds());
    // Empty at first: rebuildProjects fills it at the end of the constructor and again on each
    // projectsChanged.
    m_projects = stack(6);
    m_projects->setObjectName(u"projects"_s);
    body->addWidget(new Block(u"Проекты"_s, u"Выключенный проект молчит, даже когда агент закончил или ждёт вас."_s,
                              std::nullopt, m_projects));
    body->addWidget(buildQuietHours());
    body->addWidget(buildTestRow());

    // Listening to the preference rather than to the controls keeps the page right when a
    // quiet-hours key is changed from elsewhere as well.
    connect(m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == Notifier::quietKey || key == Notifier::quietFromKey || key == Notifier::quietToKey
            || key == Notifier::wakeForAttentionKey)
            syncQuiet();
    });
    connect(m_store, &RelayStore::projectsChanged, this, &NotificationsSection::rebuildProjects);

    // The order matters: rebuildProjects sets its switches from m_muted, which readMuted fills.
    // syncQuiet needs the controls that buildQuietHours made above.
    readMuted();
    rebuildProjects();
    syncQuiet();
}

// A switch per kind of notification, each its own preference.
QWidget* NotificationsSection::buildKinds()
{
    QWidget* kinds = stack(6);
    int index = 0;
    // index moves in step with allKinds, which pairs each kind with the text at the same place in
    // the table.
    for (Notifier::Kind kind : Notifier::allKinds) {
        const KindRow row = kindRow(index++);
        auto* toggle = new ToggleRow(row.title, row.note, Notifier::switchKey(kind), kind != Notifier::Kind::steps,
                                     m_preferences, kinds);
        toggle->setObjectName(u"kind."_s + Notifier::kindValue(kind));
        kinds->layout()->addWidget(toggle);
    }
    return new Block(u"Присылать"_s, std::nullopt, std::nullopt, kinds);
}

// The switch, and while it is on the hours and the exception for the agent's questions.
QWidget* NotificationsSection::buildQuietHours()
{
    auto* quietCard = new Card;
    auto* quietColumn = new QVBoxLayout(quietCard);
    quietColumn->setContentsMargins(12, 12, 12, 12);
    quietColumn->setSpacing(8);
    m_quiet = new SwitchRow(u"Не беспокоить ночью"_s, quietCard);
    m_quiet->setObjectName(u"quiet"_s);
    quietColumn->addWidget(m_quiet);
    // One container for the hours, the exception and its caption, so syncQuiet can hide them all
    // with a single call.
    m_quietDetails = stack(8);
    m_quietDetails->setObjectName(u"quietDetails"_s);
    auto* hours = new QHBoxLayout;
    hours->setSpacing(8);
    const auto picker = [this](const QString& label, const QString& name) {
        auto* combo = new QComboBox(m_quietDetails);
        combo->setObjectName(name);
        combo->setAccessibleName(label);
        combo->setFixedWidth(90);
        // Hours are added from 0 up, so the position of an item equals its hour. syncQuiet depends
        // on that when it selects by index.
        for (int hour = 0; hour < 24; ++hour)
            combo->addItem(hourText(hour), hour);
        return combo;
    };
    const auto word = [this](const QString& text) {
        auto* label = new KitLabel(text, Theme::font(Theme::bodySize), KitLabel::Ink::primary, m_quietDetails);
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        return label;
    };
    m_from = picker(u"с"_s, u"quietFrom"_s);
    m_to = picker(u"до"_s, u"quietTo"_s);
    hours->addWidget(word(u"с"_s));
    hours->addWidget(m_from);
    hours->addWidget(word(u"до"_s));
    hours->addWidget(m_to);
    hours->addStretch(1);
    // QLayout itself has no addLayout. The cast holds because stack gives its widget a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(m_quietDetails->layout())->addLayout(hours);
    m_wake = new SwitchRow(u"Вопросы агента будят всегда"_s, m_quietDetails);
    m_wake->setObjectName(u"wake"_s);
    m_quietDetails->layout()->addWidget(m_wake);
    auto* caption = new KitLabel(u"Иначе ночной прогон простоит до утра, ожидая ответа."_s,
                                 Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, m_quietDetails);
    m_quietDetails->layout()->addWidget(caption);
    quietColumn->addWidget(m_quietDetails);

    connect(m_quiet, &SwitchRow::flipped, this, [this](bool on) { m_preferences->setBool(Notifier::quietKey, on); });
    connect(m_wake, &SwitchRow::flipped, this,
            [this](bool on) { m_preferences->setBool(Notifier::wakeForAttentionKey, on); });
    // activated comes from a choice by the user, not from setCurrentIndex, so syncQuiet can move
    // the picker without writing the preference again.
    connect(m_from, &QComboBox::activated, this,
            [this](int index) { m_preferences->setInt(Notifier::quietFromKey, m_from->itemData(index).toInt()); });
    connect(m_to, &QComboBox::activated, this,
            [this](int index) { m_preferences->setInt(Notifier::quietToKey, m_to->itemData(index).toInt()); });
    return new Block(u"Тихие часы"_s, std::nullopt, Hint::quietHours, quietCard);
}

QWidget* NotificationsSection::buildTestRow()
{
    auto* test = new ZuvexButton(ZuvexButton::Kind::primary, u"Прислать пробное уведомление"_s);
    test->setObjectName(u"sendTest"_s);
    test->setSymbol(symbolGlyph(u"bell"));
    auto* testRow = new QWidget;
    auto* testLine = new QHBoxLayout(testRow);
    testLine->setContentsMargins(0, 0, 0, 0);
    testLine->addWidget(test);
    testLine->addStretch(1);
    connect(test, &QPushButton::clicked, this, [this] { m_notifier->sendTest(); });
    return testRow;
}

NotificationsSection::~NotificationsSection() = default;

void NotificationsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked once per section: the window keeps a shown section alive.
    if (!m_asked) {
        m_asked = true;
        askSystem();
    }
}

void NotificationsSection::askSystem()
{
    QPointer<NotificationsSection> self(this);
    QPointer<Notifier> notifier(m_notifier);
    // The lambda captures nothing on purpose. It is gone when askSystem returns, and captures
    // would go with it, while parameters are copied into the coroutine and outlive the wait.
    auto run = [](QPointer<NotificationsSection> self, QPointer<Notifier> notifier) -> QCoro::Task<void> {
        if (!notifier)
            co_return;
        auto denied = notifier->isDeniedBySystem();
        const bool refused = co_await denied;
        // The section may have been destroyed during the wait. The QPointer is then null, and the
        // members below must not be touched.
        if (!self)
            co_return;
        self->m_systemAllows = !refused;
        self->m_hint->setVisible(refused);
    };
    // Dropping the task does not cancel it: a QCoro coroutine starts at once and runs on by itself
    // after the handle is gone.
    QCoro::Task<void> task = run(self, notifier);
}

// Replaces the whole set with what is stored. With no stored list the set is empty, so no project
// is muted.
void NotificationsSection::readMuted()
{
    const QStringList stored = m_preferences->stringListValue(Notifier::mutedProjectsKey).value_or(QStringList());
    m_muted = QSet<QString>(stored.cbegin(), stored.cend());
}

// The map is emptied together with the rows, so projectRow cannot hand out a switch from an
// earlier build. Archived projects get no row, though their ids may remain in m_muted.
void NotificationsSection::rebuildProjects()
{
    clearRows(m_projects->layout());
    m_projectRows.clear();
    for (const RelayProject& project : m_store->projects()) {
        if (project.archived)
            continue;
        auto* card = new Card(m_projects);
        auto* padding = new QVBoxLayout(card);
        padding->setContentsMargins(12, 8, 12, 8);
        auto* row = new SwitchRow(project.name, card);
        row->setObjectName(u"project."_s + project.id);
        row->setOn(!m_muted.contains(project.id));
        padding->addWidget(row);
        // A copy for the handler, which runs long after the loop's reference has ended.
        const QString id = project.id;
        connect(row, &SwitchRow::flipped, this, [this, id](bool on) {
            // The switch means "send", so its value is inverted to get "muted". The row is then
            // looked up by id rather than captured, since the list may have been rebuilt, and is
            // set from the stored result.
            Notifier::setProjectMuted(id, !on, *m_preferences);
            readMuted();
            if (SwitchRow* shown = m_projectRows.value(id))
                shown->setOn(!m_muted.contains(id));
        });
        m_projects->layout()->addWidget(card);
        m_projectRows.insert(id, row);
    }
}

void NotificationsSection::syncQuiet()
{
    // With nothing stored, quiet hours are on from 23 to 8 and the agent's questions still come
    // through.
    const bool quiet = m_preferences->boolValue(Notifier::quietKey).value_or(true);
    m_quiet->setOn(quiet);
    m_quietDetails->setVisible(quiet);
    // An hour outside the day shows no choice.
    const auto show = [](QComboBox* combo, qint64 hour) {
        // 23 selects index 23, while 24 or -5 gives -1, which clears the selection.
        combo->setCurrentIndex(hour >= 0 && hour < 24 ? int(hour) : -1);
    };
    show(m_from, m_preferences->intValue(Notifier::quietFromKey).value_or(23));
    show(m_to, m_preferences->intValue(Notifier::quietToKey).value_or(8));
    m_wake->setOn(m_preferences->boolValue(Notifier::wakeForAttentionKey).value_or(true));
}

} // namespace zuvex
