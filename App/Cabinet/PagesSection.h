#pragma once

#include "ZuvexCore/Cabinet/ProjectPage.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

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

    const QList<ProjectPage>& pages() const { return m_pages; }
    bool loading() const { return m_loading; }

private:
    QCoro::Task<void> load();
    void sync();

    QPointer<RelayStore> m_store;
    QList<ProjectPage> m_pages;
    bool m_loading = true;
    std::optional<QString> m_failure;

    BusySpinner* m_spinner;
    KitLabel* m_failureText;
    KitLabel* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_rows;
};

} // namespace zuvex
