#pragma once

#include "App/State/ChatOpening.h"
#include "App/State/SectionState.h"
#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace zuvex {

class Workspace;

//! The latest chats across all projects, as last read, and why the last chat opened from them did
//! not open. A read that fails, or finds no console, keeps the rows of an earlier read and says
//! nothing.
class ActivityState final : public SectionState
{
    Q_OBJECT

public:
    //! One row: a chat as the console's loose answer gives it.
    struct Item
    {
        QString id;
        QString title;
        QString project; //!< by name or id, as the console writes it
        std::optional<QDateTime> date;

        bool operator==(const Item&) const = default;
    };

    ActivityState(RelayStore* store, Workspace* workspace, QObject* parent = nullptr);

    const QList<Item>& items() const { return m_items; }
    //! Until the first read ends, and while a read runs.
    bool loading() const { return m_read.pending(); }
    const std::optional<QString>& openFailure() const { return m_openFailure; }

    QCoro::Task<void> load();
    //! Opens the item's chat as a tab in its project, found by name or id; nothing when none
    //! matches. The chat opens even when the section goes at once.
    void open(const Item& item);

private:
    static QCoro::Task<void> runOpen(QPointer<ActivityState> self, QPointer<Workspace> workspace, Item item,
                                     RelayProject project);

    QPointer<Workspace> m_workspace;
    SectionCall m_read;
    QList<Item> m_items;
    std::optional<QString> m_openFailure;
};

//! The rows of the console's activity answer: its `items`, else its `events`, else the answer
//! itself as the list; elements without an id are left out, the rest keep their order.
QList<ActivityState::Item> activityItems(const JSONValue& answer);

} // namespace zuvex
