/*
 * Turns each board action into a small edit of the card list, handed to change() of the base
 * class, with BoardLogic doing the work. The edit's result is false when it altered nothing, as
 * for a blank text or an unknown id.
 */
#include "App/State/BoardState.h"

#include "App/State/AssistantLogic.h"
#include "ZuvexCore/Cabinet/AssistantAPI.h"

namespace zuvex {

BoardState::BoardState(RelayStore* store, QObject* parent)
    : ListPartState(store, &AssistantAPI::board, &AssistantAPI::saveBoard, parent)
{
}

QCoro::Task<void> BoardState::add(QString typed, QDateTime now)
{
    // Captured by value, since the parameters end when add() returns its task.
    return change([typed, now](QList<BoardCard>& cards) {
        const std::optional<BoardCard> card = BoardLogic::newCard(typed, now, cards);
        if (card)
            cards.prepend(*card);
        return card.has_value();
    });
}

QCoro::Task<void> BoardState::toggleDone(QString id)
{
    return change([id](QList<BoardCard>& cards) { return BoardLogic::toggleDone(cards, id); });
}

QCoro::Task<void> BoardState::move(QString id, QString bucket)
{
    return change([id, bucket](QList<BoardCard>& cards) { return BoardLogic::move(cards, id, bucket); });
}

QCoro::Task<void> BoardState::remove(QString id)
{
    return change([id](QList<BoardCard>& cards) {
        BoardLogic::remove(cards, id);
        // True even when no card had the id, because BoardLogic::remove() does not report it.
        return true;
    });
}

} // namespace zuvex
