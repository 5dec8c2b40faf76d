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
    if (!loaded())
        co_return;
    const std::optional<KnownPerson> person = KnownLogic::newPerson(typedName, typedRelation);
    if (!person)
        co_return;
    m_working.append(*person);
    auto saving = save(m_working);
    co_await saving;
}

QCoro::Task<void> KnownState::forget(KnownPerson person)
{
    if (!loaded())
        co_return;
    KnownLogic::forget(m_working, person);
    auto saving = save(m_working);
    co_await saving;
}

} // namespace zuvex
