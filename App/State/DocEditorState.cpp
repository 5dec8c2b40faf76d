/*
 * Reads one project document into an editor text, sends it back whole, and can ask for a review of
 * the project memory. isMemory() chooses between the memory calls and the document calls, alike
 * for reading and saving. load() has to succeed before save() sends anything, as it alone sets
 * m_loaded. The failures of all three requests meet in m_failure, and save() and review() emit
 * closeRequested() when they succeed.
 */
#include "App/State/DocEditorState.h"

#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/ProjectDocsAPI.h"

namespace zuvex {

DocEditorState::DocEditorState(RelayStore* store, Workspace* workspace, RelayProject project, ProjectDoc doc,
                               QObject* parent)
    : SectionState(store, parent)
    , m_workspace(workspace)
    , m_project(std::move(project))
    , m_doc(std::move(doc))
{
}

QCoro::Task<void> DocEditorState::load()
{
    // Copied into locals so that the request carries its own values and does not reach back into
    // this object.
    const QString projectId = m_project.id;
    const QString rel = m_doc.rel;
    const bool memory = isMemory();
    auto read = tryRun<QString>(
        m_read,
        [projectId, rel, memory](RelayAPI& api) {
            return memory ? ProjectDocsAPI::memory(api, projectId) : ProjectDocsAPI::doc(api, projectId, rel);
        },
        [this](QString value) {
            m_text = value;
            m_saved = value;
            m_loaded = true;
            if (value.isEmpty())
                m_editing = true;
        },
        [this](QString failure) { m_failure = std::move(failure); });
    co_await read;
}

QCoro::Task<void> DocEditorState::save()
{
    // Never over a document that was not read: what stands in the editor is not the document.
    if (!m_loaded)
        co_return;
    // Also clears what a failed read or review left, since they share this field.
    m_failure.reset();
    const QString projectId = m_project.id;
    const QString rel = m_doc.rel;
    const QString text = m_text;
    const bool memory = isMemory();
    auto sent = trySend(
        m_save,
        [projectId, rel, text, memory](RelayAPI& api) {
            return memory ? ProjectDocsAPI::saveMemory(api, projectId, text)
                          : ProjectDocsAPI::saveDoc(api, projectId, rel, text);
        },
        nullptr, [this](QString failure) { m_failure = std::move(failure); });
    // After a failure the editor stays open with its text. m_saved is not moved forward, so an
    // edited text still counts as dirty() when closeRequested() arrives.
    if (co_await sent && !m_save.failure())
        Q_EMIT closeRequested();
}

QCoro::Task<void> DocEditorState::review()
{
    if (!isMemory() || reviewing())
        co_return;
    const QString projectId = m_project.id;
    // Filled by reference from the answer's callback; it lives in this coroutine's frame, which
    // waits at the await below. It stays empty after a failure or without a connection, and then
    // the editor is not closed.
    std::optional<RelaySession> chat;
    auto asked = tryRun<RelaySession>(
        m_review, [projectId](RelayAPI& api) { return ProjectDocsAPI::reviewMemory(api, projectId); },
        [&chat](RelaySession answer) { chat = std::move(answer); },
        [this](QString failure) { m_failure = std::move(failure); },
        // Not connected: the button comes back at once.
        [] {});
    if (!co_await asked || !chat)
        co_return;
    // The editor closes before the chat comes forward, and this state may go with it.
    const QPointer<Workspace> workspace = m_workspace;
    Q_EMIT closeRequested();
    // Only locals are used from here on, as members may be gone. The QPointer reads null if the
    // workspace was destroyed too.
    if (workspace) {
        auto open = workspace->openSession(chat->id, chat->title);
        co_await open;
    }
}

void DocEditorState::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT changed();
}

void DocEditorState::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    Q_EMIT changed();
}

} // namespace zuvex
