#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace zuvex {

class JsonDecodeError;

//! The one failure of every console call, with the Russian text the screens show.
class RelayError : public std::exception
{
public:
    enum class Case {
        server,
        transport,
        decoding,
        otpRequired,
        unauthorized,
        notFound,
        sessionIsRemote,
        notRelay,
        otpNotDelivered,
    };

    static RelayError server(int status, QString message);
    static RelayError transport(QString text);
    static RelayError decoding(QString text);
    static RelayError otpRequired(QString method);
    static RelayError unauthorized() { return RelayError(Case::unauthorized); }
    static RelayError notFound() { return RelayError(Case::notFound); }
    static RelayError sessionIsRemote() { return RelayError(Case::sessionIsRemote); }
    static RelayError notRelay() { return RelayError(Case::notRelay); }
    static RelayError otpNotDelivered() { return RelayError(Case::otpNotDelivered); }

    //! A refusal of the console: a status outside 200..299 and its body. Never fails.
    static RelayError fromResponse(int status, const QByteArray& body);
    //! An answer that did not decode; a body that looks like a web page gives notRelay.
    static RelayError fromDecodingFailure(const JsonDecodeError& error, const QByteArray& body);
    static RelayError fromDecodingFailure(const QString& description, const QByteArray& body);

    Case kind() const { return m_case; }
    //! The HTTP status of `server`, 0 for the other cases.
    int status() const { return m_status; }
    //! The payload text: the message of `server`, the text of `transport` and `decoding`, the method
    //! of `otpRequired`; empty for the other cases.
    const QString& text() const { return m_text; }

    QString readableMessage() const;
    //! The text a failure shows: a RelayError's own message, otherwise the error's description.
    static QString failureText(std::exception_ptr error);
    bool isAuthFailure() const { return m_case == Case::unauthorized; }

    const char* what() const noexcept override;

    bool operator==(const RelayError& other) const
    {
        return m_case == other.m_case && m_status == other.m_status && m_text == other.m_text;
    }

private:
    explicit RelayError(Case c, int status = 0, QString text = {});

    Case m_case;
    int m_status = 0;
    QString m_text;
    mutable QByteArray m_what;
};

} // namespace zuvex
