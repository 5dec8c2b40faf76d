#include "App/Cabinet/KnownPart.h"

#include "App/Cabinet/AssistantLogic.h"
#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Cabinet/StatePages.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Projects/NamePrompt.h"
#include "ZuvexCore/Cabinet/AssistantAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

enum Page { busyPage, failurePage, listPage };

} // namespace

KnownPart::KnownPart(RelayStore* store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"knownPart"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    layout->addWidget(body);
    body->addWidget(new SectionLead(u"Кого помощница узнаёт в переписке и как к ним относится."_s));

    auto* addRow = new QWidget;
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    m_addButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Добавить человека"_s);
    m_addButton->setObjectName(u"addPersonButton"_s);
    m_addButton->setSymbol(symbolGlyph(u"person.badge.plus"));
    connect(m_addButton, &QPushButton::clicked, this, &KnownPart::askPerson);
    addLayout->addWidget(m_addButton);
    addLayout->addStretch();
    body->addWidget(addRow);

    m_state = new QStackedWidget;
    auto* busyHolder = new QWidget;
    auto* busyLayout = new QHBoxLayout(busyHolder);
    busyLayout->setContentsMargins(0, 8, 0, 8);
    busyLayout->addWidget(new BusySpinner, 0, Qt::AlignLeft);
    m_state->addWidget(busyHolder);
    m_failureLine = new KitLabel(QString(), Theme::font(Theme::calloutSize));
    m_failureLine->setObjectName(u"knownFailure"_s);
    m_failureLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_state->addWidget(m_failureLine);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(14);
    m_state->addWidget(m_list);
    body->addWidget(m_state);
    refresh();
}

void KnownPart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        QCoro::Task<void> task = runLoad(this);
        Q_UNUSED(task);
    }
}

void KnownPart::refresh()
{
    showStatePage(m_state, m_loading ? busyPage : m_loadFailure ? failurePage : listPage);
    m_failureLine->setText(m_loadFailure.value_or(QString()));
    m_failureLine->setCustomColor(Theme::tokens(this).danger);
    m_addButton->setEnabled(m_loading || m_loaded);
}

void KnownPart::rebuild()
{
    clearRows(m_listLayout);
    for (const KnownPerson& person : std::as_const(m_people)) {
        auto* trash = new IconButton(u"trash"_s, u"Забыть"_s, IconButton::Role::destructive,
                                     [this, person] { forget(person); });
        trash->setObjectName(u"forgetButton"_s);
        auto* row = new RowItem(std::nullopt, person.name, person.relation, KnownLogic::meta(person), {}, QString(), trash);
        row->setObjectName(u"personRow"_s);
        m_listLayout->addWidget(row);
    }
}

QCoro::Task<void> KnownPart::runLoad(QPointer<KnownPart> self)
{
    self->m_loading = true;
    self->refresh();
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    QList<KnownPerson> people;
    std::optional<QString> failed;
    if (api) {
        try {
            auto call = AssistantAPI::known(*api);
            people = co_await call;
        } catch (...) {
            failed = RelayError::failureText(std::current_exception());
        }
        if (!self)
            co_return;
    }
    self->m_people = failed ? QList<KnownPerson>() : std::move(people);
    self->m_loaded = api && !failed;
    self->m_loadFailure = failed ? std::optional(u"Список не загрузился: "_s + *failed
                                                 + u" Менять его можно, когда он загрузится."_s)
                                 : std::nullopt;
    self->m_loading = false;
    self->rebuild();
    self->refresh();
}

void KnownPart::save()
{
    QCoro::Task<void> task = runSave(this);
    Q_UNUSED(task);
}

QCoro::Task<void> KnownPart::runSave(QPointer<KnownPart> self)
{
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    if (api) {
        try {
            auto call = AssistantAPI::saveKnown(*api, self->m_people);
            co_await call;
        } catch (...) {
            // The reload below shows what the console holds.
        }
        if (!self)
            co_return;
    }
    auto load = runLoad(self);
    co_await load;
}

void KnownPart::askPerson()
{
    auto* prompt = new NamePrompt(u"Новый человек"_s, QString(), u"Добавить"_s, QString(), this);
    prompt->field()->setPlaceholderText(u"Как зовут"_s);
    prompt->field()->setAccessibleName(u"Как зовут"_s);
    QPointer<QLineEdit> relation = prompt->addField(u"Кто это вам"_s);
    relation->setObjectName(u"relationField"_s);
    connect(prompt, &NamePrompt::submitted, this, [this, relation](const QString& name) {
        add(name, relation ? relation->text() : QString());
    });
    prompt->open();
}

void KnownPart::add(const QString& typedName, const QString& typedRelation)
{
    if (!m_loaded)
        return;
    const std::optional<KnownPerson> person = KnownLogic::newPerson(typedName, typedRelation);
    if (!person)
        return;
    m_people.append(*person);
    save();
}

void KnownPart::forget(const KnownPerson& person)
{
    if (!m_loaded)
        return;
    KnownLogic::forget(m_people, person);
    save();
}

} // namespace zuvex
