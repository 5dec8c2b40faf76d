#pragma once

#include "App/Cabinet/ListPart.h"
#include "App/State/BoardState.h"
#include "ZuvexCore/Cabinet/BoardCard.h"

namespace zuvex {

//! The assistant's board: cards in three buckets, to add, mark done, move and delete.
class BoardPart final : public ListPart<BoardCard, BoardState>
{
    Q_OBJECT

public:
    //! `store` is borrowed.
    explicit BoardPart(RelayStore* store, QWidget* parent = nullptr);

    const QList<BoardCard>& cards() const { return m_state->items(); }

    void askCard();
    void add(const QString& typed);
    void toggleDone(const BoardCard& card);
    void move(const BoardCard& card, const QString& bucket);
    void remove(const BoardCard& card);

private:
    void rebuild() override;
};

} // namespace zuvex
