#pragma once

#include "App/State/ListPartState.h"
#include "ZuvexCore/Cabinet/KnownPerson.h"

namespace zuvex {

//! The people the assistant knows: one is added, or forgotten with every entry that is the same
//! person; each change sends the whole list.
class KnownState final : public ListPartState<KnownPerson>
{
public:
    explicit KnownState(RelayStore* store, QObject* parent = nullptr);

    //! A person of the typed name and relation, last in the list; a blank name adds nobody.
    QCoro::Task<void> add(QString typedName, QString typedRelation);
    QCoro::Task<void> forget(KnownPerson person);
};

} // namespace zuvex
