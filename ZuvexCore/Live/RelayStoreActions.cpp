// The store's actions on projects and chats.
#include "ZuvexCore/Live/RelayStore.h"

namespace zuvex {

QCoro::Task<void> RelayStore::loadSessions(QString projectId)
{
    const Client client = m_api;
    if (!client)
        co_return;
    const LifeGuard::Watch alive = m_life.watch();
    QList<RelaySession> list;
    std::exception_ptr failure;
    try {
        list = co_await client->sessions(projectId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillOn(alive, client))
        co_return;
    if (failure) {
        handle(failure);
        co_return;
    }
    m_sessions.insert(projectId, std::move(list));
    Q_EMIT sessionsChanged();
    setConnection(ConnectionState::online());
}

QCoro::Task<std::optional<RelaySession>> RelayStore::createSession(QString projectId, std::optional<QString> title)
{
    const Client client = m_api;
    if (!client)
        co_return std::nullopt;
    const LifeGuard::Watch alive = m_life.watch();
    std::optional<RelaySession> created;
    std::exception_ptr failure;
    try {
        created = co_await client->createSession(projectId, std::move(title));
    } catch (...) {
        failure = std::current_exception();
    }
    // A chat of an account the store has left is not handed out.
    if (!stillOn(alive, client))
        co_return std::nullopt;
    if (failure) {
        handle(failure);
        co_return std::nullopt;
    }
    m_sessions[projectId].prepend(*created);
    Q_EMIT sessionsChanged();
    co_return created;
}

QCoro::Task<std::optional<RelaySession>> RelayStore::loadSession(QString id)
{
    const Client client = m_api;
    if (!client)
        co_return std::nullopt;
    const LifeGuard::Watch alive = m_life.watch();
    std::optional<RelaySession> session;
    try {
        session = co_await client->session(std::move(id));
    } catch (...) {
        // Not reported: the caller only learns that there is no such chat.
    }
    if (!stillOn(alive, client))
        co_return std::nullopt;
    co_return session;
}

} // namespace zuvex
