#include "ZuvexCore/Live/RelayStore.h"

#include "ZuvexCore/Cabinet/BillingAPI.h"
#include "ZuvexCore/Cabinet/SpendAPI.h"
#include "ZuvexCore/Support/Clock.h"
#include "ZuvexCore/Support/Observed.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

namespace {

constexpr std::chrono::milliseconds usagePeriod = 60s;

QPointer<RelayStore>& latestStore()
{
    static QPointer<RelayStore> store;
    return store;
}

} // namespace

struct RelayStore::UsagePoll
{
    CancellationToken token;
};

RelayStore::RelayStore(std::shared_ptr<CredentialsVault> vault, Clock* clock, UrlSession* session, QObject* parent)
    : RelayStore(LoadLater{}, std::move(vault), clock, session, parent)
{
    loadSaved();
}

RelayStore::RelayStore(LoadLater, std::shared_ptr<CredentialsVault> vault, Clock* clock, UrlSession* session,
                       QObject* parent)
    : QObject(parent)
    , m_vault(std::move(vault))
    , m_clock(clock ? clock : Clock::system())
    , m_session(session)
{
    latestStore() = this;
}

void RelayStore::loadSaved()
{
    if (m_savedLoaded || m_readingSaved)
        return;
    m_readingSaved = true;
    std::optional<RelayCredentials> saved = m_vault->load();
    // A pairing finished before the read stands: it is what the vault now holds.
    if (saved && !m_credentials)
        adopt(*saved);
    m_readingSaved = false;
    // Only now: the client and the connection state come after the credentials in `adopt`.
    m_savedLoaded = true;
    Q_EMIT savedLoaded();
}

// The usage poll ends with the store: its pause is cut short, so no timer of it stays behind.
RelayStore::~RelayStore()
{
    m_life.release();
    if (m_usageTask)
        m_usageTask->token.cancel();
}

RelayStore* RelayStore::current()
{
    return latestStore().data();
}

bool RelayStore::isUsagePolling() const
{
    return m_usageTask && !m_usageTask->token.isCancelled();
}

std::optional<QString> RelayStore::deviceId() const
{
    return m_credentials ? std::optional<QString>(m_credentials->deviceId) : std::nullopt;
}

std::optional<RelayEndpoint> RelayStore::endpoint() const
{
    return m_credentials ? std::optional<RelayEndpoint>(m_credentials->endpoint) : std::nullopt;
}

std::optional<ChatGPTUsage> RelayStore::chatgptUsage() const
{
    return m_spend ? m_spend->chatgpt : std::nullopt;
}

// ---- pairing, sign-in and the connection

QCoro::Task<void> RelayStore::pair(QString address, QString code, QString deviceName)
{
    auto connectCall =
        connect(std::move(address), Entry::pairing, std::move(code), std::move(deviceName), std::nullopt, false);
    co_await connectCall;
}

QCoro::Task<void> RelayStore::login(QString address, QString password, QString deviceName,
                                    std::optional<QString> otp, bool trustDevice)
{
    auto connectCall = connect(std::move(address), Entry::signIn, std::move(password), std::move(deviceName),
                               std::move(otp), trustDevice);
    co_await connectCall;
}

QCoro::Task<void> RelayStore::connect(QString address, Entry entry, QString secret, QString deviceName,
                                      std::optional<QString> otp, bool trustDevice)
{
    const std::optional<RelayEndpoint> endpoint = RelayEndpoint::fromAddress(address);
    if (!endpoint)
        throw RelayError::transport(u"непонятный адрес сервера"_s);

    const LifeGuard::Watch alive = m_life.watch();
    setConnection(ConnectionState::connecting());
    // Token-less until the console accepts the device; dropped once the credentials are adopted.
    auto temporary = std::make_shared<RelayAPI>(*endpoint, std::nullopt, m_session);
    RelayAPI::PairResult result;
    std::exception_ptr failure;
    try {
        // Only whether it answers counts: a console that says it is not ok may still pair.
        auto healthCall = temporary->health();
        co_await healthCall;
        auto entryCall = entry == Entry::pairing
                             ? temporary->pair(std::move(secret), std::move(deviceName))
                             : temporary->login(std::move(secret), std::move(deviceName), std::move(otp), trustDevice);
        result = co_await entryCall;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (alive)
            setConnection(ConnectionState::offline(RelayError::failureText(failure)));
        std::rethrow_exception(failure);
    }
    if (!alive)
        co_return;

    const RelayCredentials credentials{*endpoint, result.token, result.deviceId};
    // A vault that cannot keep them says so in its log; the device is paired for this run anyway.
    const quint64 signOutsBefore = m_signOuts;
    auto saving = m_vault->saveWithoutBlocking(credentials);
    co_await saving;
    // A sign-out while the keychain waited stands: the pairing it ended must not come back.
    if (!alive || m_signOuts != signOutsBefore)
        co_return;
    adopt(credentials);
    // Pairing stands even when this refresh fails; the refresh reports its own failure.
    auto refreshCall = refresh();
    co_await refreshCall;
}

void RelayStore::adopt(const RelayCredentials& credentials)
{
    setCredentials(credentials);
    setApi(std::make_shared<RelayAPI>(credentials.endpoint, credentials.token, m_session));
    setConnection(ConnectionState::connecting());
}

QCoro::Task<void> RelayStore::refresh()
{
    const Client client = m_api;
    if (!client)
        co_return;

    auto projectsCall = guard(client, client->projects());
    Guarded<QList<RelayProject>> projects = co_await projectsCall;
    if (!accept(this, projects))
        co_return;
    setProjects(std::move(projects.value()));
    setConnection(ConnectionState::online());
    setLastError(std::nullopt);

    // A missing catalogue or identity keeps what was known; a missing plan is no plan.
    auto catalogueCall = guard(client, client->catalogue());
    Guarded<ModelCatalogue> catalogue = co_await catalogueCall;
    if (!catalogue.current())
        co_return;
    if (catalogue.succeeded())
        setCatalogue(std::move(catalogue.value()));

    auto billingCall = guard(client, BillingAPI::billing(*client));
    Guarded<std::optional<BillingStatus>> billing = co_await billingCall;
    if (!billing.current())
        co_return;
    setBilling(billing.succeeded() ? std::move(billing.value()) : std::nullopt);

    auto identityCall = guard(client, client->isClientCabinet());
    const Guarded<bool> clientCabinet = co_await identityCall;
    if (!clientCabinet.current())
        co_return;
    if (clientCabinet.succeeded())
        setIsClientCabinet(clientCabinet.value());

    auto fetchUsageCall = fetchUsage(client, false, std::nullopt);
    co_await fetchUsageCall;
}

void RelayStore::handle(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RelayError& e) {
        if (e.isAuthFailure()) {
            signOut();
            setLastError(e.readableMessage());
            Q_EMIT signedOutOnExpiry();
            return;
        }
    } catch (...) {
    }
    const QString text = RelayError::failureText(error);
    setLastError(text);
    setConnection(ConnectionState::offline(text));
}

void RelayStore::handle(const std::exception& error)
{
    if (const auto* relay = dynamic_cast<const RelayError*>(&error))
        handle(std::make_exception_ptr(*relay));
    else
        handle(std::make_exception_ptr(std::runtime_error(error.what())));
}

void RelayStore::signOut()
{
    ++m_signOuts;
    // The cancelled task's handle stays: polling is over, but the handle is the same.
    if (m_usageTask)
        m_usageTask->token.cancel();
    // The keychain may wait for its unlock; the sign-out holds for this run at once.
    QCoro::Task<void> clearing = m_vault->clearWithoutBlocking();
    Q_UNUSED(clearing);
    setCredentials(std::nullopt);
    setApi(nullptr);
    setProjects({});
    setSessions({});
    setUsage(std::nullopt);
    setCatalogue(std::nullopt);
    setSpend(std::nullopt);
    setBilling(std::nullopt);
    setIsClientCabinet(false);
    setConnection(ConnectionState::notPaired());
}

// ---- usage and spend

QCoro::Task<void> RelayStore::refreshUsage(bool fresh)
{
    const Client client = m_api;
    if (!client)
        co_return;
    auto fetchUsageCall = fetchUsage(client, fresh, std::nullopt);
    co_await fetchUsageCall;
}

QCoro::Task<void> RelayStore::fetchUsage(Client client, bool fresh, std::optional<CancellationToken> token)
{
    const auto keep = [this, alive = m_life.watch(), client, token] {
        return stillOn(this, alive, client) && !(token && token->isCancelled());
    };

    // Both requests leave at once; both are awaited before returning, whatever happens, and each
    // answer is looked at again when its turn comes.
    auto usageCall = guarded(client->usage(fresh), keep);
    auto spendCall = guarded(SpendAPI::spend(*client, fresh), keep);
    Guarded<UsageSnapshot> usage = co_await usageCall;
    if (usage.succeeded() && keep())
        setUsage(std::move(usage.value()));
    Guarded<SpendReport> spend = co_await spendCall;
    if (spend.succeeded() && keep())
        setSpend(std::move(spend.value()));
}

void RelayStore::startUsagePolling()
{
    if (m_usageTask)
        m_usageTask->token.cancel();
    auto task = std::make_shared<UsagePoll>();
    setUsageTask(task);
    // Detached: the task holds the store only weakly and ends at its next check once cancelled.
    QCoro::Task<void> running = poll(QPointer<RelayStore>(this), m_clock, task->token);
}

void RelayStore::stopUsagePolling()
{
    if (!m_usageTask)
        return;
    m_usageTask->token.cancel();
    setUsageTask(nullptr);
}

QCoro::Task<void> RelayStore::poll(QPointer<RelayStore> store, Clock* clock, CancellationToken token)
{
    while (!token.isCancelled() && store) {
        if (Client client = store->m_api) {
            auto fetchCall = store->fetchUsage(std::move(client), false, token);
            co_await fetchCall;
        }
        auto sleep = sleepFor(clock, usagePeriod, token);
        co_await sleep;
    }
}

// ---- observed properties

void RelayStore::setConnection(ConnectionState value)
{
    if (replaceValue(m_connection, std::move(value)))
        Q_EMIT connectionChanged();
}

void RelayStore::setProjects(QList<RelayProject> value)
{
    if (replaceValue(m_projects, std::move(value)))
        Q_EMIT projectsChanged();
}

void RelayStore::setSessions(QMap<QString, QList<RelaySession>> value)
{
    if (replaceValue(m_sessions, std::move(value)))
        Q_EMIT sessionsChanged();
}

void RelayStore::setUsage(std::optional<UsageSnapshot> value)
{
    if (replaceValue(m_usage, std::move(value)))
        Q_EMIT usageChanged();
}

void RelayStore::setCatalogue(std::optional<ModelCatalogue> value)
{
    if (replaceValue(m_catalogue, std::move(value)))
        Q_EMIT catalogueChanged();
}

void RelayStore::setSpend(std::optional<SpendReport> value)
{
    if (replaceValue(m_spend, std::move(value)))
        Q_EMIT spendChanged();
}

void RelayStore::setBilling(std::optional<BillingStatus> value)
{
    if (replaceValue(m_billing, std::move(value)))
        Q_EMIT billingChanged();
}

void RelayStore::setIsClientCabinet(bool value)
{
    if (replaceValue(m_isClientCabinet, value))
        Q_EMIT isClientCabinetChanged();
}

void RelayStore::setLastError(std::optional<QString> value)
{
    if (replaceValue(m_lastError, std::move(value)))
        Q_EMIT lastErrorChanged();
}

void RelayStore::setApi(Client value)
{
    m_api = std::move(value);
    Q_EMIT apiChanged();
}

void RelayStore::setCredentials(std::optional<RelayCredentials> value)
{
    if (replaceValue(m_credentials, std::move(value)))
        Q_EMIT credentialsChanged();
}

void RelayStore::setUsageTask(std::shared_ptr<UsagePoll> value)
{
    if (replaceValue(m_usageTask, std::move(value)))
        Q_EMIT usageTaskChanged();
}

} // namespace zuvex
