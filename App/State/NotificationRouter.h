#pragma once

#include "App/Platform/NotificationCenter.h"
#include "ZuvexCore/Live/CredentialsVault.h"
#include "ZuvexCore/Relay/UrlSession.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zuvex {

//! Acts on the user's responses to our notifications: a click opens the chat, the buttons answer
//! the agent straight to the console with the credentials in the vault. Holds nothing between
//! responses. Lives on the GUI thread.
class NotificationRouter final : public QObject
{
    Q_OBJECT

public:
    //! Listens to `center`'s responses; `center` and `session` outlive the router.
    NotificationRouter(NotificationCenter* center, std::shared_ptr<CredentialsVault> vault,
                       UrlSession* session = UrlSession::quick(), QObject* parent = nullptr);
    ~NotificationRouter() override;

    //! The process's router: the notifier's center, and the keychain item the store keeps.
    static NotificationRouter* shared();

    //! Runs a response to its end; never throws.
    QCoro::Task<void> handleResponse(NotificationResponse response);
    void open(std::optional<QString> reportId, std::optional<QString> sessionId);
    //! Sends the answer a button stands for; a failure is reported by a notification only.
    QCoro::Task<void> performAction(QString action, QString sessionId, QString requestId, QStringList options,
                                    std::optional<QString> text);

Q_SIGNALS:
    //! The application should come to the front and take the focus.
    void activationRequested();
    void openSessionRequested(const QString& sessionId);
    void openReportRequested(const QString& reportId);
    //! A response has been handled to its end (its console call and failure notice included).
    void responseHandled(const QString& requestIdentifier);

private:
    NotificationCenter* m_center;
    std::shared_ptr<CredentialsVault> m_vault;
    UrlSession* m_session;
};

} // namespace zuvex
