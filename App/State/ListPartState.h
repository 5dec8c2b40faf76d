#pragma once

#include "App/State/SectionState.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zuvex {

//! One of the assistant's lists, read with `Read` and sent back whole with `Send`. A change is
//! possible only while the last read went to a console and succeeded, so a list that failed to
//! load is never sent over the real one. Every change is sent and the list read again.
template <typename Item>
class ListPartState : public SectionState
{
public:
    using Read = QCoro::Task<QList<Item>> (*)(RelayAPI& api);
    using Send = QCoro::Task<void> (*)(RelayAPI& api, QList<Item> items);

    //! What shows below the add button.
    enum class Shown { spinner, failure, list };

    ListPartState(RelayStore* store, Read read, Send send, QObject* parent = nullptr)
        : SectionState(store, parent), m_get(read), m_put(send)
    {
    }

    //! The list as the console last gave it; empty when it could not be read.
    const QList<Item>& items() const { return m_items; }
    //! Until the first read ends, and while a read runs.
    bool loading() const { return m_read.pending(); }
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& loadFailure() const { return m_read.failure(); }
    //! The add button can be pressed while the list loads or once it loaded.
    bool canAdd() const { return loading() || m_loaded; }

    Shown shown() const
    {
        if (loading())
            return Shown::spinner;
        return m_read.failure() ? Shown::failure : Shown::list;
    }

    QCoro::Task<void> load()
    {
        // Unread, for a failure or for want of a console, the list is empty and may not change.
        auto read = tryRun<QList<Item>>(
            m_read, m_get, [this](QList<Item> items) { answered(std::move(items), true); },
            [this](QString) { answered({}, false); }, [this] { answered({}, false); });
        co_await read;
    }

protected:
    //! While the list is loaded, `edit` changes the working list; when it did, the list is saved.
    QCoro::Task<void> change(std::function<bool(QList<Item>&)> edit)
    {
        if (!m_loaded || !edit(m_working))
            co_return;
        auto saving = save(m_working);
        co_await saving;
    }

    //! Sends `items` whole, then reads the list again whatever the console answered, or without
    //! a console.
    QCoro::Task<void> save(QList<Item> items)
    {
        auto sent = trySend(
            m_saving, [put = m_put, items = std::move(items)](RelayAPI& api) { return put(api, items); }, nullptr,
            nullptr);
        if (!co_await sent)
            co_return;
        auto reload = load();
        co_await reload;
    }

    //! The list changes start from: the last read with every change made since, which shows only
    //! once read back.
    QList<Item> m_working;

private:
    void answered(QList<Item> items, bool loaded)
    {
        m_items = items;
        m_working = std::move(items);
        m_loaded = loaded;
    }

    Read m_get;
    Send m_put;
    SectionCall m_read;
    SectionCall m_saving;
    QList<Item> m_items;
    bool m_loaded = false;
};

} // namespace zuvex
