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
    if (!loaded())
        co_return;
    const std::optional<BoardCard> card = BoardLogic::newCard(typed, now, m_working);
    if (!card)
        co_return;
    m_working.prepend(*card);
    auto saving = save(m_working);
    co_await saving;
}

QCoro::Task<void> BoardState::toggleDone(QString id)
{
    if (!loaded() || !BoardLogic::toggleDone(m_working, id))
        co_return;
    auto saving = save(m_working);
    co_await saving;
}

QCoro::Task<void> BoardState::move(QString id, QString bucket)
{
    if (!loaded() || !BoardLogic::move(m_working, id, bucket))
        co_return;
    auto saving = save(m_working);
    co_await saving;
}

QCoro::Task<void> BoardState::remove(QString id)
{
    if (!loaded())
        co_return;
    BoardLogic::remove(m_working, id);
    auto saving = save(m_working);
    co_await saving;
}

} // namespace zuvex
