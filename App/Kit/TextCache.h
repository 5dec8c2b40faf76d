#pragma once

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <optional>
#include <utility>

namespace zuvex {

//! A process-wide cache of values derived from whole texts, keyed by the exact text (UTF-16
//! units compared as they are), evicting the least recently used entries past a total cost.
//! Safe to use from any thread; callers get copies, so an eviction never pulls a value away.
template <typename T>
class TextCache final
{
public:
    explicit TextCache(qsizetype maxCost) { m_cache.setMaxCost(maxCost); }

    std::optional<T> object(const QString& text) const
    {
        QMutexLocker lock(&m_mutex);
        if (const T* value = m_cache.object(text))
            return *value;
        return std::nullopt;
    }

    //! An entry that costs more than the whole limit is not kept.
    void insert(const QString& text, T value, qsizetype cost)
    {
        QMutexLocker lock(&m_mutex);
        m_cache.insert(text, new T(std::move(value)), cost);
    }

    bool contains(const QString& text) const
    {
        QMutexLocker lock(&m_mutex);
        return m_cache.contains(text);
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_cache.clear();
    }

    qsizetype totalCost() const
    {
        QMutexLocker lock(&m_mutex);
        return m_cache.totalCost();
    }

    qsizetype maxCost() const
    {
        QMutexLocker lock(&m_mutex);
        return m_cache.maxCost();
    }

private:
    mutable QMutex m_mutex;
    QCache<QString, T> m_cache;
};

} // namespace zuvex
