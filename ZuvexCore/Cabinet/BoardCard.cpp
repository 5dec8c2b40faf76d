/*
 * Turns a board column's key into its Russian title by an exact, case-sensitive match.
 */
#include "ZuvexCore/Cabinet/BoardCard.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QString BoardCard::bucketTitle(const QString& bucket)
{
    if (bucket == "important"_L1)
        return u"Важное"_s;
    if (bucket == "todo"_L1)
        return u"Сделать"_s;
    if (bucket == "watch"_L1)
        return u"Присматривать"_s;
    return bucket;
}

} // namespace zuvex
