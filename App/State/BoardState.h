#pragma once

#include "App/State/ListPartState.h"
#include "ZuvexCore/Cabinet/BoardCard.h"

#include <QDateTime>

namespace zuvex {

//! The assistant's board: cards in three buckets, to add, mark done, move and delete. Each change
//! finds its card by id and sends the whole board.
class BoardState final : public ListPartState<BoardCard>
{
public:
    explicit BoardState(RelayStore* store, QObject* parent = nullptr);

    //! A new card for the typed text, first on the board; a blank text adds nothing.
    QCoro::Task<void> add(QString typed, QDateTime now = QDateTime::currentDateTime());
    QCoro::Task<void> toggleDone(QString id);
    QCoro::Task<void> move(QString id, QString bucket);
    QCoro::Task<void> remove(QString id);
};

} // namespace zuvex
