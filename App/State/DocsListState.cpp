/*
 * Keeps one project's document list in step with the console: load() fetches it, and setProject()
 * starts a fetch when the project id changes.
 */
#include "App/State/DocsListState.h"

#include "ZuvexCore/Cabinet/ProjectDocsAPI.h"

namespace zuvex {

DocsListState::DocsListState(RelayStore* store, RelayProject project, QObject* parent)
    : SectionState(store, parent)
    , m_project(std::move(project))
{
}

QCoro::Task<void> DocsListState::load()
{
    const QString projectId = m_project.id;
    auto read = tryRun<QList<ProjectDoc>>(
        m_read, [projectId](RelayAPI& api) { return ProjectDocsAPI::docs(api, projectId); },
        [this](QList<ProjectDoc> docs) { m_docs = std::move(docs); }, nullptr,
        // Not connected: nothing to list, and nothing failed.
        [this] { m_docs.clear(); });
    co_await read;
}

void DocsListState::setProject(RelayProject project)
{
    const bool other = project.id != m_project.id;
    m_project = std::move(project);
    if (other) {
        // The coroutine has already started and runs on after this local task object is destroyed.
        QCoro::Task<void> task = load();
    }
}

} // namespace zuvex
