#pragma once

#include "App/State/ChatOpening.h"
#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class KitLabel;
class RelayStore;
class Workspace;

//! The latest chats across all projects, agents' own runs included; a row opens its chat as a tab.
class ActivitySection final : public QWidget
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

    ActivitySection(RelayStore* store, Workspace* workspace, QWidget* parent = nullptr);

    //! Reads the list; a failure keeps the rows of an earlier read and shows nothing.
    QCoro::Task<void> load();
    //! Opens the item's chat in its project, found by name or id; nothing when none matches. A
    //! chat that did not open says why above the rows.
    void open(const Item& item);

    const QList<Item>& items() const { return m_items; }
    const std::optional<QString>& openFailure() const { return m_openFailure; }
    bool loading() const { return m_loading; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runLoad(QPointer<ActivitySection> self);
    static QCoro::Task<void> runOpen(QPointer<ActivitySection> self, QPointer<Workspace> workspace, Item item,
                                     RelayProject project);
    void refresh();

    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    QList<Item> m_items;
    QList<Item> m_shown; //!< what the rows were made from
    std::optional<QString> m_openFailure;
    bool m_loading = true;
    bool m_appeared = false;

    QWidget* m_spinner;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    KitLabel* m_empty;
    KitLabel* m_openFailureText;
};

//! The rows of the console's activity answer: its `items`, else its `events`, else the answer
//! itself as the list; elements without an id are left out, the rest keep their order.
QList<ActivitySection::Item> activityItems(const JSONValue& answer);

} // namespace zuvex
