#pragma once

#include "App/State/SectionState.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! A list a section reads from the console once it shows (the published pages, the image series).
//! Without a console the list is empty and nothing reads as failed. A failed read's text takes the
//! list's place until a later read goes through.
template <typename Item>
class ConsoleListState : public SectionState
{
public:
    using Read = QCoro::Task<QList<Item>> (*)(RelayAPI& api);

    //! What shows in the list's place.
    enum class Shown { spinner, failure, items, empty };

    ConsoleListState(RelayStore* store, Read read, QObject* parent = nullptr)
        : SectionState(store, parent), m_get(read)
    {
    }

    const QList<Item>& items() const { return m_items; }
    //! Until the first read ends, and while a read runs.
    bool loading() const { return m_read.pending(); }
    //! The last read's failure: a read that went through, or found no console, leaves none.
    const std::optional<QString>& failure() const { return m_read.failure(); }

    Shown shown() const
    {
        if (loading())
            return Shown::spinner;
        if (failure())
            return Shown::failure;
        return m_items.isEmpty() ? Shown::empty : Shown::items;
    }

    QCoro::Task<void> load()
    {
        // A failed read keeps the list it held.
        auto read = tryRun<QList<Item>>(
            m_read, m_get, [this](QList<Item> items) { m_items = std::move(items); }, nullptr,
            [this] { m_items.clear(); });
        co_await read;
    }

private:
    Read m_get;
    SectionCall m_read;
    QList<Item> m_items;
};

} // namespace zuvex
