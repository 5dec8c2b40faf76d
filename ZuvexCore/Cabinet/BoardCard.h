#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex {

//! One matter on the personal assistant's board.
struct BoardCard
{
    QString id;
    QString bucket; //!< the column: "important", "todo", "watch" or any text the console sent
    QString text;
    QString note;
    QString due; //!< free text; empty when the card has no due date
    bool done = false;
    QString ts; //!< the day the card was made, year-month-day

    //! The title of a board column; an unknown key is its own title.
    static QString bucketTitle(const QString& bucket);

    bool operator==(const BoardCard&) const = default;
};
BOOST_DESCRIBE_STRUCT(BoardCard, (), (id, bucket, text, note, due, done, ts))

} // namespace zuvex
