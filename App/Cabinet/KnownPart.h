#pragma once

#include "App/Cabinet/ListPart.h"
#include "App/State/KnownState.h"
#include "ZuvexCore/Cabinet/KnownPerson.h"

namespace zuvex {

//! The people the assistant knows: add one, or have it forget one.
class KnownPart final : public ListPart<KnownPerson, KnownState>
{
    Q_OBJECT

public:
    //! `store` is borrowed.
    explicit KnownPart(RelayStore* store, QWidget* parent = nullptr);

    const QList<KnownPerson>& people() const { return m_state->items(); }

    void askPerson();
    void add(const QString& typedName, const QString& typedRelation);
    void forget(const KnownPerson& person);

private:
    void rebuild() override;
};

} // namespace zuvex
