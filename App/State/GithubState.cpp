#include "App/State/GithubState.h"

#include "ZuvexCore/Cabinet/AccessAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

const QString GithubState::noConnection = u"Нет связи с сервером — токен не отправлен"_s;

void GithubState::setToken(QString token)
{
    if (token == m_token)
        return;
    m_token = std::move(token);
    Q_EMIT changed();
}

QCoro::Task<void> GithubState::load()
{
    // Unreadable or unreachable, the link reads as absent: the form shows.
    m_link.reset();
    auto read = run<GithubLink>(m_read, [](RelayAPI& api) { return AccessAPI::github(api); },
                                [this](GithubLink link) { m_link = std::move(link); });
    co_await read;
}

QCoro::Task<void> GithubState::linkToken()
{
    // Without a console nothing is sent, so the token stays for a later try with the reason below.
    auto sent = send(m_linking, [token = m_token](RelayAPI& api) { return AccessAPI::saveGithubToken(api, token); });
    if (!co_await sent)
        co_return;
    setToken(QString());
    auto reload = load();
    co_await reload;
}

QCoro::Task<void> GithubState::unlink()
{
    // A failure, or no console, is not reported: the reload shows the link as the console has it.
    auto sent = trySend(m_unlinking, [](RelayAPI& api) { return AccessAPI::forgetGithub(api); }, nullptr, nullptr);
    if (!co_await sent)
        co_return;
    auto reload = load();
    co_await reload;
}

} // namespace zuvex
