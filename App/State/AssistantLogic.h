#pragma once

#include "ZuvexCore/Cabinet/BoardCard.h"
#include "ZuvexCore/Cabinet/KnownPerson.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! What the board part decides, apart from drawing.
namespace BoardLogic {

//! The buckets in display order.
const QList<QString>& buckets();
//! The bucket a card is shown in: an empty key counts as "todo".
QString shownBucket(const BoardCard& card);
//! The cards shown in a bucket, in the list's order.
QList<BoardCard> cardsIn(const QList<BoardCard>& cards, const QString& bucket);
//! The bucket's title, " · " and its number of cards, in upper case.
QString header(const QString& bucket, qsizetype count);

//! A new card for the typed text (spaces and tabs trimmed), made at `now`: "c-" and the whole
//! seconds since 1970, or the next free number when a card already has that id; none when blank.
std::optional<BoardCard> newCard(const QString& typed, const QDateTime& now, const QList<BoardCard>& cards);

//! Flips `done` of the first card with the id; false when none has it.
bool toggleDone(QList<BoardCard>& cards, const QString& id);
//! Puts the first card with the id into the bucket; false when none has it.
bool move(QList<BoardCard>& cards, const QString& id, const QString& bucket);
//! Removes every card with the id.
void remove(QList<BoardCard>& cards, const QString& id);

} // namespace BoardLogic

//! What the known-people part decides, apart from drawing.
namespace KnownLogic {

//! Two entries are the same person when both their name and their user name agree.
bool samePerson(const KnownPerson& a, const KnownPerson& b);
//! A person added here: the trimmed name (spaces and tabs), no user name, the relation as typed;
//! none when the name is blank.
std::optional<KnownPerson> newPerson(const QString& typedName, const QString& typedRelation);
//! Removes every entry that is the same person.
void forget(QList<KnownPerson>& people, const KnownPerson& person);
//! "@" and the user name; empty without one.
QString meta(const KnownPerson& person);

} // namespace KnownLogic

} // namespace zuvex
