#pragma once

#include "App/State/ListPartState.h"

#include <QList>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace zuvex {

class KitLabel;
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
//! the rows. The list is read on first show.
class ListPartView : public QWidget
{
    Q_OBJECT

protected:
    ListPartView(const ListPartLook& look, QWidget* parent);

    virtual void reload() = 0;
    //! Lays the rows of the list as it now stands into rows().
    virtual void rebuild() = 0;

    ZuvexButton* addButton() const { return m_addButton; }
    QVBoxLayout* rows() const { return m_rows; }
    //! Shows what the list's state says shows below the add button.
    void showState(int shown, bool canAdd, const std::optional<QString>& failure);

private:
    QString m_failureText;

    ZuvexButton* m_addButton;
    QStackedWidget* m_pages;
    KitLabel* m_failureLine;
    QVBoxLayout* m_rows;
};

//! A list part showing a `State` (a ListPartState of `Item`): its rows are laid again each time
//! the list read from the console changes.
template <typename Item, typename State>
class ListPart : public ListPartView
{
public:
    bool loading() const { return m_state->loading(); }
    bool loaded() const { return m_state->loaded(); }
    const std::optional<QString>& loadFailure() const { return m_state->loadFailure(); }
    State* state() const { return m_state; }

protected:
    //! Takes `state` as its child.
    ListPart(State* state, const ListPartLook& look, QWidget* parent) : ListPartView(look, parent), m_state(state)
    {
        m_state->setParent(this);
        QObject::connect(m_state, &SectionState::changed, this, [this] { sync(); });
        sync();
    }

    void reload() final
    {
        QCoro::Task<void> task = m_state->load();
        Q_UNUSED(task);
    }

    State* m_state;

private:
    void sync()
    {
        showState(int(m_state->shown()), m_state->canAdd(), m_state->loadFailure());
        // Rows change only with what was read, never under a change still on its way.
        if (!m_state->loading() && m_state->items() != m_shown) {
            m_shown = m_state->items();
            rebuild();
        }
    }

    QList<Item> m_shown;
};

} // namespace zuvex
