#pragma once

#include "App/State/Debouncer.h"
#include "App/State/SearchState.h"
#include "ZuvexCore/Cabinet/SearchHit.h"

#include <QCoroTask>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace zuvex {

class Clock;
class BusySpinner;
class KitLabel;
class RelayStore;
class Workspace;

//! The search over all chats of all projects: it runs 0.4 seconds after the owner stops typing,
//! or at once on Return; only the answer to the last search started is shown. Each hit names
//! its chat, a passage and the project, with a button that hands the hit to `onOpen`; a chat
//! that did not open says why above the hits.
class SearchSection final : public QWidget
{
    Q_OBJECT

public:
    using OpenAction = SearchState::OpenAction;

    explicit SearchSection(RelayStore* store, OpenAction onOpen = {}, Clock* clock = Clock::system(),
                           QWidget* parent = nullptr);

    SearchState* state() const { return m_state; }
    QLineEdit* field() const { return m_field; }

    //! Searches for the text in the field.
    QCoro::Task<void> search();

private:
    void sync();

    SearchState* m_state;
    OpenAction m_onOpen;
    QList<SearchHit> m_shownHits;
    Debouncer m_debounce;

    QLineEdit* m_field;
    BusySpinner* m_spinner;
    KitLabel* m_failureText;
    KitLabel* m_nothing;
    KitLabel* m_openFailureText;
    QWidget* m_list;
    QVBoxLayout* m_rows;
};

//! The open action of the cabinet window's search: the hit's chat opens as a tab of the main
//! window (or its tab comes forward), in the project of that id, else of that name; it answers
//! how the open ended.
SearchSection::OpenAction openHitAsTab(Workspace* workspace, RelayStore* store);

} // namespace zuvex
