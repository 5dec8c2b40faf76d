// The store's actions on projects and chats.
#include "ZuvexCore/Live/RelayStore.h"

#include "ZuvexCore/Cabinet/ProjectAdminAPI.h"
#include "ZuvexCore/Live/ProjectSlug.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace zuvex {

// Replaces the chats held for one project and leaves those of other projects alone. The client is
// copied into a local first, so the call and its guard refer to the same one even if m_api changes
// during the wait. An answer that accept refuses leaves both the list and the connection state as
// they were.
QCoro::Task<void> RelayStore::loadSessions(QString projectId)
{
    const Client client = m_api;
    if (!client)
        co_return;
    auto sessionsCall = guard(client, client->sessions(projectId));
    Guarded<QList<RelaySession>> list = co_await sessionsCall;
    if (!accept(this, list))
        co_return;
    m_sessions.insert(projectId, std::move(list.value()));
    Q_EMIT sessionsChanged();
    setConnection(ConnectionState::online());
}

QCoro::Task<std::optional<RelaySession>> RelayStore::createSession(QString projectId, std::optional<QString> title)
{
    const Client client = m_api;
    if (!client)
        co_return std::nullopt;
    auto createCall = guard(client, client->createSession(projectId, std::move(title)));
    Guarded<RelaySession> created = co_await createCall;
    // A chat of an account the store has left is not handed out.
    if (!accept(this, created))
        co_return std::nullopt;
    // The subscript creates an empty list for a project whose chats were not loaded yet. The value
    // is copied, not moved, because it is returned below as well.
    m_sessions[projectId].prepend(created.value());
    Q_EMIT sessionsChanged();
    co_return created.value();
}

// Reports an outcome beside the chat, so that a caller can tell a chat that is gone from a call
// that failed. Nothing is stored in m_sessions.
QCoro::Task<RelayStore::SessionLookup> RelayStore::findSession(QString id)
{
    using Outcome = SessionLookup::Outcome;
    const Client client = m_api;
    if (!client)
        co_return SessionLookup{};
    auto sessionCall = guard(client, client->session(std::move(id)));
    Guarded<RelaySession> answer = co_await sessionCall;
    SessionLookup found;
    if (answer.succeeded()) {
        found.session = std::move(answer.value());
        found.outcome = Outcome::found;
    } else if (answer.failed()) {
        try {
            // The failure is kept as an exception pointer, and rethrowing it is how its type is
            // recovered. A notFound error alone gives gone; other errors are swallowed and leave
            // the default outcome.
            std::rethrow_exception(answer.failure());
        } catch (const RelayError& error) {
            if (error.kind() == RelayError::Case::notFound)
                found.outcome = Outcome::gone;
        } catch (...) {
        }
    }
    co_return found;
}

// Drops the outcome of findSession, so a missing chat and a failed call look the same to the
// caller.
QCoro::Task<std::optional<RelaySession>> RelayStore::loadSession(QString id)
{
    auto findSessionCall = findSession(std::move(id));
    SessionLookup found = co_await findSessionCall;
    co_return std::move(found.session);
}

// Takes up to two calls: one creates the folder, and a second sets the display name when the typed
// name differs from its slug. If the second fails, the project remains under its slug. A name that
// gives an empty slug sends nothing.
QCoro::Task<void> RelayStore::createProject(QString name)
{
    const Client client = m_api;
    if (!client)
        co_return;
    const QString slug = projectSlug(name);
    if (slug.isEmpty())
        co_return;
    auto createCall = guard(client, ProjectAdminAPI::createProject(*client, slug, std::nullopt));
    const Guarded<QList<RelayProject>> created = co_await createCall;
    if (!accept(this, created))
        co_return;
    if (slug == name) {
        auto refreshCall = refresh();
        co_await refreshCall;
        co_return;
    }
    // The folder is named by the slug; the name the user typed becomes its display name.
    auto applyProjectsCall = applyProjects(client, ProjectAdminAPI::renameProject(*client, slug, std::move(name)));
    co_await applyProjectsCall;
}

QCoro::Task<void> RelayStore::renameProject(RelayProject project, QString name)
{
    const Client client = m_api;
    if (!client)
        co_return;
    auto applyProjectsCall =
        applyProjects(client, ProjectAdminAPI::renameProject(*client, project.id, std::move(name)));
    co_await applyProjectsCall;
}

// Reorders the local list before asking the console, so the new order shows without waiting. If
// the answer is refused, applyProjects does not put the earlier order back.
QCoro::Task<void> RelayStore::saveProjectOrder(QList<QString> ids)
{
    const Client client = m_api;
    if (!client)
        co_return;
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < ids.size(); ++i)
        position.insert(ids.at(i), i);
    QList<RelayProject> sorted = m_projects;
    // Projects missing from ids share this largest position and go last, and the stable sort keeps
    // their present order. With ids b, a and projects a, b, c, d the result is b, a, c, d.
    const qsizetype unlisted = std::numeric_limits<qsizetype>::max();
    std::stable_sort(sorted.begin(), sorted.end(), [&](const RelayProject& a, const RelayProject& b) {
        return position.value(a.id, unlisted) < position.value(b.id, unlisted);
    });
    setProjects(std::move(sorted));
    auto applyProjectsCall = applyProjects(client, ProjectAdminAPI::setProjectOrder(*client, std::move(ids)));
    co_await applyProjectsCall;
}

QCoro::Task<void> RelayStore::archiveProject(RelayProject project, bool archived)
{
    const Client client = m_api;
    if (!client)
        co_return;
    auto applyProjectsCall = applyProjects(client, ProjectAdminAPI::setProjectArchived(*client, project.id, archived));
    co_await applyProjectsCall;
}

// Common ending of renaming, ordering and archiving: the call answers with a whole project list,
// which replaces the store's list once accept lets it through.
QCoro::Task<void> RelayStore::applyProjects(Client client, QCoro::Task<QList<RelayProject>> call)
{
    auto guardedCall = guard(client, std::move(call));
    Guarded<QList<RelayProject>> projects = co_await guardedCall;
    if (accept(this, projects))
        setProjects(std::move(projects.value()));
}

// Gives the caller sole ownership of the new controller, or null while the store holds no
// credentials, so the result must be tested before use.
std::unique_ptr<SessionController> RelayStore::makeController(const RelaySession& session) const
{
    if (!m_credentials)
        return nullptr;
    return std::make_unique<SessionController>(session, *m_credentials, m_session, m_clock);
}

} // namespace zuvex
