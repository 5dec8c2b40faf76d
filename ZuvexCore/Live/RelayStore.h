#pragma once

#include "ZuvexCore/Cabinet/BillingStatus.h"
#include "ZuvexCore/Cabinet/SpendReport.h"
#include "ZuvexCore/Live/ConnectionState.h"
#include "ZuvexCore/Live/CredentialsVault.h"
#include "ZuvexCore/Live/RelayCredentials.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Cancellation.h"
#include "ZuvexCore/Support/Guarded.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace zuvex {

class SessionController;

class Clock;

//! The application's one connection with the console: pairing and sign-in, the credentials behind
//! a vault, the console client, and what the screens show of the console. Lives on the GUI thread.
//! Every property signals only when its value changes (`api` on every write, the chat lists of
//! `sessions` whenever one of them is loaded or grows).
//! An answer that arrives after the store's client was replaced or dropped (sign-out, another
//! console) is thrown away, so no other account's data is ever shown.
class RelayStore final : public QObject
{
    Q_OBJECT

public:
    //! Adopts the vault's credentials, if it holds any; makes no console call. `clock` runs the
    //! usage polling and `session` carries every client of the store; both outlive the store.
    explicit RelayStore(std::shared_ptr<CredentialsVault> vault, Clock* clock = nullptr,
                        UrlSession* session = UrlSession::quick(), QObject* parent = nullptr);
    //! Reads nothing yet: not paired until `loadSaved()` has read the vault. The application makes
    //! its store so, to put its window on screen before the keychain is asked.
    struct LoadLater
    {
    };
    RelayStore(LoadLater, std::shared_ptr<CredentialsVault> vault, Clock* clock = nullptr,
               UrlSession* session = UrlSession::quick(), QObject* parent = nullptr);
    //! Ends the usage polling with the store.
    ~RelayStore() override;

    //! The most recently created store while it lives.
    static RelayStore* current();

    // ---- observed state

    const ConnectionState& connection() const { return m_connection; }
    const QList<RelayProject>& projects() const { return m_projects; }
    //! Chat lists by project id, as last loaded or grown through the store.
    const QMap<QString, QList<RelaySession>>& sessions() const { return m_sessions; }
    const std::optional<UsageSnapshot>& usage() const { return m_usage; }
    const std::optional<ModelCatalogue>& catalogue() const { return m_catalogue; }
    const std::optional<SpendReport>& spend() const { return m_spend; }
    const std::optional<BillingStatus>& billing() const { return m_billing; }
    bool isClientCabinet() const { return m_isClientCabinet; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    //! The client of the paired console for one-off requests; null while not paired.
    std::shared_ptr<RelayAPI> api() const { return m_api; }
    const std::optional<RelayCredentials>& credentials() const { return m_credentials; }
    //! A polling task has been started and not stopped (sign-out cancels it too).
    bool isUsagePolling() const;
    //! The clock and the carrier the store was made with, for a screen's own token-less requests.
    Clock* clock() const { return m_clock; }
    UrlSession* urlSession() const { return m_session; }

    bool isPaired() const { return m_credentials.has_value(); }
    //! The vault has been read and what it held adopted, at creation or by `loadSaved()`.
    bool hasLoadedSaved() const { return m_savedLoaded; }
    //! Reads the vault once and adopts what it holds, unless credentials came meanwhile; then
    //! signals `savedLoaded`. Later calls do nothing.
    void loadSaved();
    std::optional<QString> deviceId() const;
    std::optional<RelayEndpoint> endpoint() const;
    std::optional<ChatGPTUsage> chatgptUsage() const;

    // ---- pairing, sign-in and the connection

    //! Pairs by the console's one-time code; throws the failed step's error (RelayError).
    QCoro::Task<void> pair(QString address, QString code, QString deviceName);
    //! Signs in with the cabinet password; a console that wants a second factor makes it throw
    //! RelayError::otpRequired with the method, and the caller tries again with the code.
    QCoro::Task<void> login(QString address, QString password, QString deviceName, std::optional<QString> otp,
                            bool trustDevice);
    //! Projects, then models, plan and identity, then usage and spend. Never throws.
    QCoro::Task<void> refresh();
    //! The one way a failure is reported: an expired sign-in signs out, anything else goes offline.
    void handle(std::exception_ptr error);
    void handle(const std::exception& error);
    void signOut();

    // ---- usage and spend

    //! Usage and spend together; failures change nothing. Never throws.
    QCoro::Task<void> refreshUsage(bool fresh);
    //! Fetches at once, then every 60 seconds; replaces a running poll.
    void startUsagePolling();
    void stopUsagePolling();

    // ---- projects and chats (each does nothing while not paired)

    //! Creates the project under the slug of `name`, then names it `name` when the two differ.
    QCoro::Task<void> createProject(QString name);
    QCoro::Task<void> renameProject(RelayProject project, QString name);
    //! Re-sorts the list at once (unlisted projects last, in their order), then saves the order.
    QCoro::Task<void> saveProjectOrder(QList<QString> ids);
    QCoro::Task<void> archiveProject(RelayProject project, bool archived);

    QCoro::Task<void> loadSessions(QString projectId);
    QCoro::Task<std::optional<RelaySession>> createSession(QString projectId,
                                                           std::optional<QString> title = std::nullopt);
    //! What asking the console for one chat found.
    struct SessionLookup
    {
        enum class Outcome {
            found,
            gone,  //!< the console answered that there is no such chat
            failed //!< not paired, not reachable, or any other failure: the chat may still exist
        };
        Outcome outcome = Outcome::failed;
        std::optional<RelaySession> session;
    };
    //! One chat by id, telling a chat the console says is gone apart from a failure to ask.
    //! Failures are not reported.
    QCoro::Task<SessionLookup> findSession(QString id);
    //! One chat by id; nothing on any failure, which is not reported.
    QCoro::Task<std::optional<RelaySession>> loadSession(QString id);
    //! A new controller for the chat over the store's credentials; nothing when not paired.
    //! Makes no console call.
    std::unique_ptr<SessionController> makeController(const RelaySession& session) const;

Q_SIGNALS:
    void connectionChanged();
    void projectsChanged();
    void sessionsChanged();
    void usageChanged();
    void catalogueChanged();
    void spendChanged();
    void billingChanged();
    void isClientCabinetChanged();
    void lastErrorChanged();
    void apiChanged();
    void credentialsChanged();
    void savedLoaded();
    void usageTaskChanged();
    //! The console refused the token: the store has signed out by itself. The workspace stops its
    //! controllers and empties its tabs, keeping the saved tab list for the next sign-in.
    void signedOutOnExpiry();

private:
    struct UsagePoll;
    using Client = std::shared_ptr<RelayAPI>;

    enum class Entry { pairing, signIn };

    QCoro::Task<void> connect(QString address, Entry entry, QString secret, QString deviceName,
                              std::optional<QString> otp, bool trustDevice);
    void adopt(const RelayCredentials& credentials);
    //! The project list a started call answers replaces the store's; a failure is reported.
    QCoro::Task<void> applyProjects(Client client, QCoro::Task<QList<RelayProject>> call);
    //! Usage and spend on `client`, both requests at once; the usage answer is stored first.
    QCoro::Task<void> fetchUsage(Client client, bool fresh, std::optional<CancellationToken> token);
    static QCoro::Task<void> poll(QPointer<RelayStore> store, Clock* clock, CancellationToken token);
    //! The store is alive and still on the client the operation started with.
    //! Static: called after a wait, when the store may be gone; `self` is touched only while alive.
    static bool stillOn(const RelayStore* self, const LifeGuard::Watch& alive, const Client& client)
    {
        return alive && self->m_api == client;
    }
    //! `call` on `client`, guarded: its answer counts only while the store lives and keeps `client`.
    template<class T>
    QCoro::Task<Guarded<T>> guard(const Client& client, QCoro::Task<T> call)
    {
        return guarded(std::move(call), [alive = m_life.watch(), client, this] { return stillOn(this, alive, client); });
    }
    //! True when the answer is current and succeeded; a current failure is handled here.
    template<class T>
    static bool accept(RelayStore* self, const Guarded<T>& answer)
    {
        // Static: the answer of a store that died meanwhile must not call a member of it.
        if (answer.failed())
            self->handle(answer.failure());
        return answer.succeeded();
    }

    void setConnection(ConnectionState value);
    void setProjects(QList<RelayProject> value);
    void setSessions(QMap<QString, QList<RelaySession>> value);
    void setUsage(std::optional<UsageSnapshot> value);
    void setCatalogue(std::optional<ModelCatalogue> value);
    void setSpend(std::optional<SpendReport> value);
    void setBilling(std::optional<BillingStatus> value);
    void setIsClientCabinet(bool value);
    void setLastError(std::optional<QString> value);
    void setApi(Client value);
    void setCredentials(std::optional<RelayCredentials> value);
    void setUsageTask(std::shared_ptr<UsagePoll> value);

    ConnectionState m_connection = ConnectionState::notPaired();
    QList<RelayProject> m_projects;
    QMap<QString, QList<RelaySession>> m_sessions;
    std::optional<UsageSnapshot> m_usage;
    std::optional<ModelCatalogue> m_catalogue;
    std::optional<SpendReport> m_spend;
    std::optional<BillingStatus> m_billing;
    bool m_isClientCabinet = false;
    std::optional<QString> m_lastError;
    Client m_api;
    std::optional<RelayCredentials> m_credentials;
    bool m_savedLoaded = false;
    bool m_readingSaved = false;
    std::shared_ptr<CredentialsVault> m_vault;
    std::shared_ptr<UsagePoll> m_usageTask;

    Clock* m_clock;
    UrlSession* m_session;
    LifeGuard m_life;
    // Counts sign-outs, so that a pairing finishing after one of them does not sign in again.
    quint64 m_signOuts = 0;
};

} // namespace zuvex
