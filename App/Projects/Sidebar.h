#pragma once

#include "App/Projects/ProjectRoute.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace zuvex {

class ProjectsList;
class RelayStore;
class Workspace;
class ZuvexButton;

//! The sidebar's navigation stack: the projects list at the root and one page per route above
//! it, under a header whose back button removes the last route.
class Sidebar final : public QWidget
{
    Q_OBJECT

public:
    Sidebar(RelayStore* store, Workspace* workspace, QWidget* parent = nullptr);

    const QList<ProjectRoute>& path() const { return m_path; }
    void push(const ProjectRoute& route);
    void back();
    //! Back to the projects list at once.
    void popToRoot();

    ProjectsList* root() const { return m_root; }
    QWidget* currentPage() const;
    //! The back button's title; empty at the root.
    QString backTitle() const;

Q_SIGNALS:
    void pathChanged();
    void explorerRequested(const QString& projectId);

private:
    QWidget* pageFor(const ProjectRoute& route, QString& backTitle);

    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    QList<ProjectRoute> m_path;
    QList<QString> m_backTitles;
    ProjectsList* m_root;
    QStackedWidget* m_pages;
    QWidget* m_header;
    ZuvexButton* m_back;
};

} // namespace zuvex
