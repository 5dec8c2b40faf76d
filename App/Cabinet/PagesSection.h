#pragma once

#include "App/State/PagesState.h"

#include <QWidget>

class QVBoxLayout;

namespace zuvex {

class BusySpinner;
class KitLabel;
class RelayStore;

//! The pages the agent published: one row per page that opens it in the browser (http and https
//! only), with a button that copies its address. Read from the console the first time it shows.
class PagesSection final : public QWidget
{
    Q_OBJECT

public:
    explicit PagesSection(RelayStore* store, QWidget* parent = nullptr);

    PagesState* state() const { return m_state; }
    const QList<ProjectPage>& pages() const { return m_state->items(); }
    bool loading() const { return m_state->loading(); }

private:
    void sync();

    PagesState* m_state;

    BusySpinner* m_spinner;
    KitLabel* m_failureText;
    KitLabel* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_rows;
};

} // namespace zuvex
