/*
 * Turns adding and forgetting a person into edits of the working list, which the base class's
 * change() runs only while the list is loaded and then sends whole.
 */
#include "App/State/KnownState.h"

#include "App/State/AssistantLogic.h"
#include "ZuvexCore/Cabinet/AssistantAPI.h"

namespace zuvex {

KnownState::KnownState(RelayStore* store, QObject* parent)
    : ListPartState(store, &AssistantAPI::known, &AssistantAPI::saveKnown, parent)
{
}

QCoro::Task<void> KnownState::add(QString typedName, QString typedRelation)
{
    return change([typedName, typedRelation](QList<KnownPerson>& people) {
        const std::optional<KnownPerson> person = KnownLogic::newPerson(typedName, typedRelation);
        if (person)
            people.append(*person);
        return person.has_value();
    });
}

QCoro::Task<void> KnownState::forget(KnownPerson person)
{
    return change([person](QList<KnownPerson>& people) {
        KnownLogic::forget(people, person);
        // Always true, so the list is sent and read again even when no entry matched.
        return true;
    });
}

} // namespace zuvex
