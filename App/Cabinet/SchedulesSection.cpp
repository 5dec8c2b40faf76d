#include "App/Cabinet/SchedulesSection.h"

#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/ScheduleForm.h"
#include "App/Cabinet/ScheduleText.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Switch.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "ZuvexCore/Cabinet/ScheduleAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

SchedulesSection::SchedulesSection(RelayStore* store, QWidget* parent) : QWidget(parent), m_store(store)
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
    refresh();
}

void SchedulesSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window keeps a shown section alive, so its first appearance is the only one that loads.
    if (m_appeared)
        return;
    m_appeared = true;
    QCoro::Task<void> task = load();
    Q_UNUSED(task);
}

QCoro::Task<void> SchedulesSection::load()
{
    return runLoad(this);
}

QCoro::Task<void> SchedulesSection::runLoad(QPointer<SchedulesSection> self)
{
    if (!self)
        co_return;
    self->m_loading = self->m_plans.isEmpty();
    self->refresh();
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    if (!api) {
        self->m_plans.clear();
        self->m_loading = false;
        self->refresh();
        co_return;
    }
    std::optional<QList<Schedule>> plans;
    std::optional<QString> failure;
    try {
        auto call = ScheduleAPI::schedules(*api);
        plans = co_await call;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (plans) {
        self->m_plans = *plans;
        self->m_failure.reset();
    } else {
        self->m_failure = failure;
    }
    self->m_loading = false;
    self->refresh();
}

void SchedulesSection::compose()
{
    if (m_form)
        return;
    QPointer<SchedulesSection> self(this);
    m_form = new ScheduleForm(m_store, [self] { return runLoad(self); }, this);
    m_composing = true;
    connect(m_form, &QDialog::finished, this, [this] { m_composing = false; });
    m_form->open();
}

void SchedulesSection::askRemoval(const Schedule& schedule)
{
    m_removing = schedule;
    auto* alert = new ConfirmDialog(u"Удалить задание?"_s, promptHeadline(schedule.prompt), u"Удалить"_s, this,
                                    ConfirmDialog::Role::destructive);
    alert->setObjectName(u"removeAlert"_s);
    connect(alert, &QDialog::accepted, this, [this] {
        if (!m_removing)
            return;
        QCoro::Task<void> task = runRemove(this, *m_removing);
        Q_UNUSED(task);
    });
    connect(alert, &QDialog::finished, this, [this] { m_removing.reset(); });
    alert->open();
}

void SchedulesSection::flip(const Schedule& schedule)
{
    QCoro::Task<void> task = runFlip(this, schedule);
    Q_UNUSED(task);
}

QCoro::Task<void> SchedulesSection::runFlip(QPointer<SchedulesSection> self, Schedule schedule)
{
    // The row's loaded state is what gets inverted; the list changes only through the reload.
    const std::shared_ptr<RelayAPI> api = self && self->m_store ? self->m_store->api() : nullptr;
    if (api) {
        try {
            auto call = ScheduleAPI::setSchedule(*api, schedule.id, !schedule.enabled);
            co_await call;
        } catch (...) {
            // Silent: the reload below shows what the console really holds.
        }
    }
    auto reload = runLoad(self);
    co_await reload;
}

QCoro::Task<void> SchedulesSection::runRemove(QPointer<SchedulesSection> self, Schedule schedule)
{
    const std::shared_ptr<RelayAPI> api = self && self->m_store ? self->m_store->api() : nullptr;
    if (api) {
        try {
            auto call = ScheduleAPI::removeSchedule(*api, schedule.id);
            co_await call;
        } catch (...) {
            // Silent, as for a switch.
        }
    }
    auto reload = runLoad(self);
    co_await reload;
}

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
    const QString tip = schedule.enabled ? u"Выключить"_s : u"Включить"_s;
    toggle->setToolTip(tip);
    toggle->setAccessibleName(tip);
    controls->addWidget(toggle);

    auto* item = new RowItem(symbolGlyph(u"clock"), scheduleWhenText(schedule),
                             schedule.project + u" · «"_s + promptHeadline(schedule.prompt) + u"»"_s, std::nullopt,
                             {}, symbolGlyph(u"chevron.right"), trailing);
    item->setObjectName(u"scheduleRow"_s);
    if (!schedule.enabled) {
        auto* dim = new QGraphicsOpacityEffect(item);
        dim->setOpacity(0.6);
        item->setGraphicsEffect(dim);
    }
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
    m_failureLine->setText(m_failure.value_or(QString()));
    m_failureLine->setStateInk(KitLabel::Ink::danger);
    m_failureLine->setVisible(m_failure.has_value());
    if (m_shown != m_plans) {
        // Later, not now: a row's own switch may be the one whose click led here.
        while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                old->hide();
                old->deleteLater();
            }
            delete item;
        }
        // Shown at once, not when the layout gets to it, so the list is whole as soon as it is set.
        for (const Schedule& schedule : std::as_const(m_plans)) {
            QWidget* made = row(schedule);
            m_rowsLayout->addWidget(made);
            made->show();
        }
        m_shown = m_plans;
    }
    m_spinner->setVisible(m_loading);
    m_rows->setVisible(!m_loading && !m_plans.isEmpty());
    m_empty->setVisible(!m_loading && m_plans.isEmpty());
}

} // namespace zuvex
