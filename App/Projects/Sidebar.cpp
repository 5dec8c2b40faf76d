/*
 * Sidebar navigation as a stack of pages over a permanent root list. A route emitted by the root
 * or a project's page is turned into a new page on top, and the back button removes the topmost
 * one. The path, the back titles and the pages above the root grow and shrink together, so the
 * page count is always the path's length plus one. Listeners hear of each change once, after all
 * three agree.
 */
#include "App/Projects/Sidebar.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Projects/DocsList.h"
#include "App/Projects/ExplorerView.h"
#include "App/Projects/FolderChats.h"
#include "App/Projects/ProjectHome.h"
#include "App/Projects/ProjectsList.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

Sidebar::Sidebar(RelayStore* store, Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_workspace(workspace)
    , m_root(new ProjectsList(store, workspace))
    , m_pages(new QStackedWidget)
    , m_header(new QWidget)
    , m_back(new ZuvexButton(ZuvexButton::Kind::plain, QString()))
{
    setObjectName(u"sidebar"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(12, 10, 12, 0);
    m_back->setObjectName(u"backButton"_s);
    m_back->setSymbol(symbolGlyph(u"chevron.left"));
    connect(m_back, &QPushButton::clicked, this, &Sidebar::back);
    headerRow->addWidget(m_back);
    headerRow->addStretch();
    m_header->hide();
    layout->addWidget(m_header);
    layout->addWidget(m_pages, 1);
    // The root goes in first and stays at index 0, which the popping code relies on.
    m_pages->addWidget(m_root);
    connect(m_root, &ProjectsList::routePushed, this, &Sidebar::push);
}

QWidget* Sidebar::currentPage() const
{
    return m_pages->currentWidget();
}

QString Sidebar::backTitle() const
{
    // Empty at the root, where the header is hidden anyway.
    return m_backTitles.isEmpty() ? QString() : m_backTitles.last();
}

QWidget* Sidebar::pageFor(const ProjectRoute& route, QString& backTitle)
{
    // Looked up once per push: the title taken from it is stored and does not follow a later
    // rename.
    const std::optional<RelayProject> project = m_workspace ? m_workspace->project(route.projectId) : std::nullopt;
    const QString projectTitle = project ? project->name : u"Проект"_s;
    switch (route.kind) {
    case ProjectRoute::Kind::project: {
        backTitle = u"Проекты"_s;
        auto* home = new ProjectHome(route.projectId, m_store, m_workspace);
        connect(home, &ProjectHome::routePushed, this, &Sidebar::push);
        connect(home, &ProjectHome::explorerRequested, this, &Sidebar::explorerRequested);
        return home;
    }
    case ProjectRoute::Kind::folder:
        backTitle = projectTitle;
        return new FolderChats(route.projectId, route.folderId, m_store, m_workspace);
    case ProjectRoute::Kind::docs:
        backTitle = projectTitle;
        // Nothing shows for a project the store does not list.
        if (project)
            return new DocsList(m_store, m_workspace, *project);
        // A blank page still takes its place in the stack, so path and pages stay in step and
        // going back works as usual.
        return new QWidget;
    case ProjectRoute::Kind::explorer:
        backTitle = projectTitle;
        if (project)
            return new ExplorerView(m_store, *project, false);
        return new QWidget;
    }
    return new QWidget;
}

void Sidebar::push(const ProjectRoute& route)
{
    QString title;
    QWidget* page = pageFor(route, title);
    m_path.append(route);
    m_backTitles.append(title);
    // Adding hands the page to the stack widget but does not switch to it, hence the explicit call
    // below.
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    m_back->setText(title);
    m_header->show();
    Q_EMIT pathChanged();
}

void Sidebar::back()
{
    if (m_path.isEmpty())
        return;
    // Pages are only ever appended, so the last one belongs to the last route.
    QWidget* page = m_pages->widget(m_pages->count() - 1);
    m_path.removeLast();
    m_backTitles.removeLast();
    m_pages->removeWidget(page);
    page->hide();
    // Removal from the stack does not delete the page. Deletion waits for the event loop, so a
    // handler of the page still running can finish.
    page->deleteLater();
    // Read after the removal: with titles "Проекты" and "Alpha", going back from the second page
    // leaves "Проекты" on the button.
    m_back->setText(backTitle());
    m_header->setVisible(!m_path.isEmpty());
    // The page shown again refreshes what it shows.
    if (auto* home = qobject_cast<ProjectHome*>(m_pages->currentWidget()))
        home->reload();
    Q_EMIT pathChanged();
}

void Sidebar::popToRoot()
{
    if (m_path.isEmpty())
        return;
    // The pages above the root go together; none of them is shown again on the way.
    while (m_pages->count() > 1) {
        QWidget* page = m_pages->widget(m_pages->count() - 1);
        m_pages->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    m_path.clear();
    m_backTitles.clear();
    m_back->setText(QString());
    m_header->hide();
    // Sent once for the whole jump, however many pages were dropped.
    Q_EMIT pathChanged();
}

} // namespace zuvex
