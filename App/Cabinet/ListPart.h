#pragma once

#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace zuvex {

class KitLabel;
class RelayAPI;
class ZuvexButton;

//! The names and texts that tell one list part from another.
struct ListPartLook
{
    QString name;
    QString lead;
    QString addTitle;
    QString addName;
    QString addSymbol;
    QString failureName;
    //! The failure line, with %1 for the reason.
    QString failureText;
};

//! The frame of one of the assistant's lists: an add button, then a spinner, a failure line or
//! the rows. The list is read on first show, and changes are possible only while the last read
//! succeeded, so a list that failed to load is never sent over the real one.
class ListPartView : public QWidget
{
    Q_OBJECT

public:
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& loadFailure() const { return m_loadFailure; }

protected:
    //! `store` is borrowed.
    ListPartView(RelayStore* store, const ListPartLook& look, QWidget* parent);

    virtual void reload() = 0;
    //! Lays the rows of the list as it now stands into rows().
    virtual void rebuild() = 0;

    ZuvexButton* addButton() const { return m_addButton; }
    QVBoxLayout* rows() const { return m_rows; }
    std::shared_ptr<RelayAPI> api() const { return m_store ? m_store->api() : nullptr; }
    void startLoad();
    //! `reached`: there was a console to ask.
    void finishLoad(bool reached, const std::optional<QString>& failed);

private:
    void refresh();

    QPointer<RelayStore> m_store;
    QString m_failureText;
    bool m_loading = true;
    bool m_loaded = false;
    std::optional<QString> m_loadFailure;

    ZuvexButton* m_addButton;
    QStackedWidget* m_state;
    KitLabel* m_failureLine;
    QVBoxLayout* m_rows;
};

//! A list part whose items are read with `Read` and sent back whole with `Send`; every change
//! sends the list and reads it again.
template <typename Item>
class ListPart : public ListPartView
{
public:
    using Read = QCoro::Task<QList<Item>> (*)(RelayAPI& api);
    using Send = QCoro::Task<void> (*)(RelayAPI& api, QList<Item> items);

protected:
    ListPart(RelayStore* store, const ListPartLook& look, Read read, Send send, QWidget* parent)
        : ListPartView(store, look, parent), m_read(read), m_send(send)
    {
    }

    void reload() final
    {
        QCoro::Task<void> task = runLoad(this);
        Q_UNUSED(task);
    }

    void save()
    {
        QCoro::Task<void> task = runSave(this);
        Q_UNUSED(task);
    }

    QList<Item> m_items;

private:
    static QCoro::Task<void> runLoad(QPointer<ListPart> self)
    {
        self->startLoad();
        const std::shared_ptr<RelayAPI> api = self->api();
        QList<Item> items;
        std::optional<QString> failed;
        if (api) {
            try {
                auto call = self->m_read(*api);
                items = co_await call;
            } catch (...) {
                failed = RelayError::failureText(std::current_exception());
            }
            if (!self)
                co_return;
        }
        self->m_items = failed ? QList<Item>() : std::move(items);
        self->finishLoad(api != nullptr, failed);
    }

    static QCoro::Task<void> runSave(QPointer<ListPart> self)
    {
        if (const std::shared_ptr<RelayAPI> api = self->api()) {
            try {
                auto call = self->m_send(*api, self->m_items);
                co_await call;
            } catch (...) {
                // The reload below shows what the console holds.
            }
            if (!self)
                co_return;
        }
        auto load = runLoad(self);
        co_await load;
    }

    Read m_read;
    Send m_send;
};

} // namespace zuvex
