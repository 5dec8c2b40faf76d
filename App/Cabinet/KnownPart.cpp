/*
 * Lists known people with a button to forget each, and asks for new ones in a prompt. Adding and
 * forgetting only start the state's coroutines; the rows themselves are made in rebuild() from the
 * state's items. The surrounding frame, with its add button and row container, comes from the
 * ListPart base.
 */
#include "App/Cabinet/KnownPart.h"

#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/StatePages.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/State/AssistantLogic.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

KnownPart::KnownPart(RelayStore* store, QWidget* parent)
    : ListPart(new KnownState(store),
               {u"knownPart"_s, u"Кого помощница узнаёт в переписке и как к ним относится."_s,
                u"Добавить человека"_s, u"addPersonButton"_s, u"person.badge.plus"_s, u"knownFailure"_s,
                u"Список не загрузился: %1 Менять его можно, когда он загрузится."_s},
               parent)
{
    connect(addButton(), &QPushButton::clicked, this, &KnownPart::askPerson);
}

// Remakes the rows from scratch, so the old ones are cleared first and no person appears twice.
void KnownPart::rebuild()
{
    clearRows(rows());
    for (const KnownPerson& person : m_state->items()) {
        // The person is captured by copy, because the button is pressed long after the loop's
        // reference into the list may have gone stale.
        auto* trash = new IconButton(u"trash"_s, u"Забыть"_s, IconButton::Role::destructive,
                                     [this, person] { forget(person); });
        trash->setObjectName(u"forgetButton"_s);
        auto* row = new RowItem(std::nullopt, person.name, person.relation, KnownLogic::meta(person), {}, QString(), trash);
        row->setObjectName(u"personRow"_s);
        rows()->addWidget(row);
    }
}

void KnownPart::askPerson()
{
    auto* prompt = new NamePrompt(u"Новый человек"_s, QString(), u"Добавить"_s, QString(), this);
    prompt->field()->setPlaceholderText(u"Как зовут"_s);
    prompt->field()->setAccessibleName(u"Как зовут"_s);
    // The field was made by the prompt and may not outlive it, hence the QPointer; if it is gone
    // on submit, the relation is passed as an empty string.
    QPointer<QLineEdit> relation = prompt->addField(u"Кто это вам"_s);
    relation->setObjectName(u"relationField"_s);
    connect(prompt, &NamePrompt::submitted, this, [this, relation](const QString& name) {
        add(name, relation ? relation->text() : QString());
    });
    prompt->open();
}

// Passes both texts on as typed. The dropped task keeps running, so this returns before the adding
// is necessarily done.
void KnownPart::add(const QString& typedName, const QString& typedRelation)
{
    QCoro::Task<void> task = m_state->add(typedName, typedRelation);
    Q_UNUSED(task);
}

void KnownPart::forget(const KnownPerson& person)
{
    QCoro::Task<void> task = m_state->forget(person);
    Q_UNUSED(task);
}

} // namespace zuvex
