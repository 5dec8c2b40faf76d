/*
 * Keeps a folder tree as separate levels keyed by folder path and flattens the open part into
 * rows. A caller checks needsFetch(), calls beginFetch(), and ends with store() or fail(), which
 * both clear the in-flight mark. Open state is held apart from the levels, so a folder can be open
 * before its children arrive.
 */
#include "App/Projects/FileTreeLevels.h"

namespace zuvex {

QList<FileTreeLevels::Row> FileTreeLevels::rows() const
{
    QList<Row> out;
    collect(QString(), 0, out);
    return out;
}

void FileTreeLevels::collect(const QString& path, int depth, QList<Row>& into) const
{
    const auto level = m_levels.constFind(path);
    if (level == m_levels.cend())
        return;
    for (const TreeEntry& entry : *level) {
        into.append({entry, depth});
        // A listing that names an open ancestor as a child would otherwise recurse for ever.
        if (entry.dir && m_open.contains(entry.rel) && depth < maxDepth)
            collect(entry.rel, depth + 1, into);
    }
}

bool FileTreeLevels::needsFetch(const QString& path) const
{
    return !m_levels.contains(path) && !m_inFlight.contains(path);
}

void FileTreeLevels::beginFetch(const QString& path)
{
    m_inFlight.insert(path);
}

void FileTreeLevels::store(const QString& path, QList<TreeEntry> entries)
{
    m_inFlight.remove(path);
    m_levels.insert(path, std::move(entries));
}

void FileTreeLevels::fail(const QString& path, QString text)
{
    m_inFlight.remove(path);
    // The empty level is what makes needsFetch() answer false; retry() removes it.
    m_levels.insert(path, {});
    if (!m_failed.contains(path))
        m_failed.append(path);
    m_failure = std::move(text);
}

bool FileTreeLevels::toggle(const QString& path)
{
    // remove() is true only if the folder was open, so one lookup both tests and closes it.
    if (m_open.remove(path))
        return false;
    m_open.insert(path);
    return true;
}

QList<QString> FileTreeLevels::retry()
{
    const QList<QString> again = std::exchange(m_failed, {});
    for (const QString& path : again)
        m_levels.remove(path);
    m_failure.reset();
    return again;
}

} // namespace zuvex
