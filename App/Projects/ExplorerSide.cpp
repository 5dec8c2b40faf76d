/*
 * Ties the explorer's sides to their raw keys and shown titles through one table, searched by side
 * or by key.
 */
#include "App/Projects/ExplorerSide.h"

using namespace Qt::StringLiterals;

namespace zuvex::ExplorerSides {

namespace {

struct Row
{
    ExplorerSide side;
    QStringView raw;
    QStringView title;
};

// A new side needs a row here and an entry in all(); with no row, rowOf() would give it the first
// row's texts.
constexpr Row rows[] = {
    {ExplorerSide::files, u"files", u"Дерево"},
    {ExplorerSide::log, u"log", u"История"},
    {ExplorerSide::work, u"work", u"Правки"},
};

const Row& rowOf(ExplorerSide side)
{
    for (const Row& r : rows)
        if (r.side == side)
            return r;
    return rows[0];
}

} // namespace

const QList<ExplorerSide>& all()
{
    static const QList<ExplorerSide> sides{ExplorerSide::files, ExplorerSide::log, ExplorerSide::work};
    return sides;
}

QString raw(ExplorerSide side)
{
    return rowOf(side).raw.toString();
}

std::optional<ExplorerSide> fromRaw(QStringView raw)
{
    // The comparison is exact and case-sensitive: "Log" finds nothing.
    for (const Row& r : rows)
        if (r.raw == raw)
            return r.side;
    return std::nullopt;
}

QString title(ExplorerSide side)
{
    return rowOf(side).title.toString();
}

} // namespace zuvex::ExplorerSides
