#pragma once

#include "ZuvexCore/Cabinet/BoardCard.h"
#include "ZuvexCore/Cabinet/KnownPerson.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zuvex {

class RelayAPI;

//! The calls of the assistant's texts, board and known people.
class AssistantAPI
{
public:
    AssistantAPI() = delete;

    //! One part of the assistant's texts ("memory", "rules"); empty when the answer has none.
    static QCoro::Task<QString> assistantText(RelayAPI& api, QString part);
    static QCoro::Task<void> saveAssistantText(RelayAPI& api, QString part, QString text);
    static QCoro::Task<QList<BoardCard>> board(RelayAPI& api);
    //! Saves the whole board; a card that cannot be encoded throws JsonEncodeError before sending.
    static QCoro::Task<void> saveBoard(RelayAPI& api, QList<BoardCard> cards);
    static QCoro::Task<QList<KnownPerson>> known(RelayAPI& api);
    static QCoro::Task<void> saveKnown(RelayAPI& api, QList<KnownPerson> people);
};

} // namespace zuvex
