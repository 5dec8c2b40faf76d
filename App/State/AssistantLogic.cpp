/*
 * Holds the rules for editing the board's cards and the known people, as free functions over lists
 * that the caller owns. Changes are made in place; toggleDone() and move() also report whether a
 * card was found, so that a caller can tell an edit from none. Cards are found by id, which
 * newCard() picks to be free in the given list, while people have no id and are matched through
 * samePerson().
 */
#include "App/State/AssistantLogic.h"

#include "ZuvexCore/Support/UnicodeText.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace BoardLogic {

const QList<QString>& buckets()
{
    static const QList<QString> keys{u"important"_s, u"todo"_s, u"watch"_s};
    return keys;
}

QString shownBucket(const BoardCard& card)
{
    return card.bucket.isEmpty() ? u"todo"_s : card.bucket;
}

QList<BoardCard> cardsIn(const QList<BoardCard>& cards, const QString& bucket)
{
    QList<BoardCard> out;
    for (const BoardCard& card : cards)
        if (shownBucket(card) == bucket)
            out.append(card);
    return out;
}

QString header(const QString& bucket, qsizetype count)
{
    return (BoardCard::bucketTitle(bucket) + u" · "_s + QString::number(count)).toUpper();
}

std::optional<BoardCard> newCard(const QString& typed, const QDateTime& now, const QList<BoardCard>& cards)
{
    const QString text = unicode::trimAsciiSpacesAndTabs(typed);
    if (text.isEmpty())
        return std::nullopt;
    QSet<QString> taken;
    for (const BoardCard& card : cards)
        taken.insert(card.id);
    // Two cards made within one second would share an id without this search: with c-1000 and
    // c-1001 taken, second 1000 gives c-1002.
    qint64 number = now.toSecsSinceEpoch();
    QString id = u"c-"_s + QString::number(number);
    while (taken.contains(id))
        id = u"c-"_s + QString::number(++number);
    // The date is the UTC day, which near midnight can differ from the day on the local clock.
    return BoardCard{id, u"todo"_s, text, QString(), QString(), false, now.toUTC().date().toString(Qt::ISODate)};
}

bool toggleDone(QList<BoardCard>& cards, const QString& id)
{
    for (BoardCard& card : cards)
        if (card.id == id) {
            card.done = !card.done;
            return true;
        }
    return false;
}

// Changes only the key: the card keeps its place in the list, and `bucket` is not checked against
// buckets().
bool move(QList<BoardCard>& cards, const QString& id, const QString& bucket)
{
    for (BoardCard& card : cards)
        if (card.id == id) {
            card.bucket = bucket;
            return true;
        }
    return false;
}

void remove(QList<BoardCard>& cards, const QString& id)
{
    cards.removeIf([&id](const BoardCard& card) { return card.id == id; });
}

} // namespace BoardLogic

namespace KnownLogic {

// Two entries without a user name agree on it, so forget() removes both when their names are equal
// too.
bool samePerson(const KnownPerson& a, const KnownPerson& b)
{
    return a.name == b.name && a.username == b.username;
}

std::optional<KnownPerson> newPerson(const QString& typedName, const QString& typedRelation)
{
    const QString name = unicode::trimAsciiSpacesAndTabs(typedName);
    if (name.isEmpty())
        return std::nullopt;
    return KnownPerson{name, std::nullopt, typedRelation};
}

void forget(QList<KnownPerson>& people, const KnownPerson& person)
{
    people.removeIf([&person](const KnownPerson& other) { return samePerson(other, person); });
}

QString meta(const KnownPerson& person)
{
    return person.username ? u"@"_s + *person.username : QString();
}

} // namespace KnownLogic

} // namespace zuvex
