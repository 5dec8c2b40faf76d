#pragma once

#include "ZuvexCore/V2/Models/APIError.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace zuvex {

class RelayError;
struct V2Request;

//! The one error of the V2 client, with the Russian text the screens show (errorDescription).
class V2Failure : public std::exception
{
public:
    enum class Case {
        offline,
        notFound,
        conflict,
        badRequest,
        routeMissing,
        server,
        decoding,
        queued,
        signedOut,
        notRelay,
    };

    static V2Failure offline(QString text);
    static V2Failure notFound(V2::APIError error);
    static V2Failure conflict(V2::APIError error);
    static V2Failure badRequest(V2::APIError error);
    //! `request` names the request: its method, one blank and its path.
    static V2Failure routeMissing(QString request);
    static V2Failure server(int status, V2::APIError error);
    static V2Failure decoding(QString text);
    static V2Failure queued(QString label);
    static V2Failure signedOut();
    static V2Failure notRelay();

    //! By the console's error code: not found, conflict, signed out, or a refused request.
    explicit V2Failure(const V2::APIError& apiError);
    explicit V2Failure(const RelayError& relayError);
    //! The failure of a reply whose status is outside 200..299 to `request`.
    V2Failure(int status, const QByteArray& body, const V2Request& request);

    //! Any error as a V2Failure: itself, a queued write, a console error body, a relay error, a JSON
    //! decoding failure; anything else is `offline` with its description. Never fails.
    static V2Failure from(std::exception_ptr error);

    Case kind() const { return m_case; }
    //! The status of `server`; 0 for the other cases.
    int status() const { return m_status; }
    //! The text of `offline`, `routeMissing` and `decoding`, the label of `queued`; else empty.
    const QString& text() const { return m_text; }
    //! The error body of `notFound`, `conflict`, `badRequest` and `server`.
    std::optional<V2::APIError> apiError() const;

    QString errorDescription() const;
    const char* what() const noexcept override;

    bool isOffline() const { return m_case == Case::offline; }
    bool isRouteMissing() const { return m_case == Case::routeMissing; }
    bool isQueued() const { return m_case == Case::queued; }
    bool isSignedOut() const { return m_case == Case::signedOut; }

    bool operator==(const V2Failure& other) const;

private:
    explicit V2Failure(Case c, int status = 0, QString text = {}, std::optional<V2::APIError> error = std::nullopt);

    Case m_case;
    int m_status = 0;
    QString m_text;
    std::optional<V2::APIError> m_error;
    mutable QByteArray m_what;
};

//! The refusal of a path that came from outside and is not a plain /api/v2/ path; nothing is sent.
V2Failure refusedPathFailure();

//! A write kept in the offline outbox instead of being sent; `label` names the action.
class OutboxQueued : public std::exception
{
public:
    explicit OutboxQueued(QString label) : label(std::move(label)) {}

    QString errorDescription() const;
    const char* what() const noexcept override;
    bool operator==(const OutboxQueued& other) const { return label == other.label; }

    QString label;

private:
    mutable QByteArray m_what;
};

} // namespace zuvex
