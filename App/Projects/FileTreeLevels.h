#pragma once

#include "ZuvexCore/Cabinet/TreeEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zuvex {

//! What the file tree knows, with no pixels: the levels fetched so far by folder path ("" is the
//! root), the folders shown open, the levels being fetched, those whose fetch failed and the
//! text of the last failure.
class FileTreeLevels final
{
public:
    struct Row
    {
        TreeEntry entry;
        int depth = 0;

        bool operator==(const Row&) const = default;
    };

    //! The open part of the tree, depth first, each level in the console's order; an open folder
    //! whose level has not arrived shows no children.
    QList<Row> rows() const;
    //! Rows go no deeper than this, whatever the console lists.
    static constexpr int maxDepth = 256;

    //! Whether the level should be asked for now: not fetched, not failed, not in flight.
    bool needsFetch(const QString& path) const;
    void beginFetch(const QString& path);
    void store(const QString& path, QList<TreeEntry> entries);
    //! The level stays empty and is not asked for again until `retry`; the text replaces any
    //! earlier one.
    void fail(const QString& path, QString text);

    //! A folder: opens or closes it and tells whether it is open now. Sub-folders keep their
    //! own open state while their parent is closed.
    bool toggle(const QString& path);
    bool isOpen(const QString& path) const { return m_open.contains(path); }

    //! Forgets the failed levels and the failure text; gives the paths to fetch again.
    QList<QString> retry();

    const std::optional<QString>& failure() const { return m_failure; }
    bool hasLevel(const QString& path) const { return m_levels.contains(path); }

private:
    void collect(const QString& path, int depth, QList<Row>& into) const;

    QHash<QString, QList<TreeEntry>> m_levels;
    QSet<QString> m_open;
    QSet<QString> m_inFlight;
    QList<QString> m_failed;
    std::optional<QString> m_failure;
};

} // namespace zuvex
