/*
 * Turns a Qt network error code into a short Russian phrase for the user. A constant table pairs
 * codes with texts, and the lookup walks it from the top until a code matches. Codes without a row
 * share one general phrase, so the caller gets a non-empty text whatever it passes.
 */
#include "ZuvexCore/Relay/TransportErrorText.h"

namespace zuvex {

namespace {

struct ErrorText
{
    QNetworkReply::NetworkError error;
    // Points to a literal ended by a zero character, which is how fromUtf16 finds its length when
    // none is given.
    const char16_t* text;
};

// The first matching row wins, so a second row for the same code would have no effect. Different
// codes may share a text, as the two for a closed connection do.
constexpr ErrorText errorTexts[] = {
    {QNetworkReply::ConnectionRefusedError, u"сервер не принимает соединение"},
    {QNetworkReply::RemoteHostClosedError, u"сервер закрыл соединение"},
    // What Qt reports when a connection closed before any answer and the request is not sent again.
    {QNetworkReply::ContentReSendError, u"сервер закрыл соединение"},
    {QNetworkReply::HostNotFoundError, u"сервер с таким адресом не найден"},
    {QNetworkReply::TimeoutError, u"сервер не ответил вовремя"},
    {QNetworkReply::OperationCanceledError, u"запрос отменён"},
    {QNetworkReply::SslHandshakeFailedError, u"не удалось установить защищённое соединение"},
    {QNetworkReply::TemporaryNetworkFailureError, u"сеть временно недоступна"},
    {QNetworkReply::NetworkSessionFailedError, u"сеть недоступна"},
    {QNetworkReply::BackgroundRequestNotAllowedError, u"фоновый запрос не разрешён"},
    {QNetworkReply::TooManyRedirectsError, u"слишком много перенаправлений"},
    {QNetworkReply::InsecureRedirectError, u"сервер перенаправил запрос на другой адрес"},
    {QNetworkReply::ProxyConnectionRefusedError, u"прокси-сервер не принимает соединение"},
    {QNetworkReply::ProxyConnectionClosedError, u"прокси-сервер закрыл соединение"},
    {QNetworkReply::ProxyNotFoundError, u"прокси-сервер не найден"},
    {QNetworkReply::ProxyTimeoutError, u"прокси-сервер не ответил вовремя"},
    {QNetworkReply::ProxyAuthenticationRequiredError, u"прокси-сервер требует входа"},
    {QNetworkReply::UnknownProxyError, u"ошибка прокси-сервера"},
    {QNetworkReply::ProtocolUnknownError, u"адрес не поддерживается"},
    {QNetworkReply::ProtocolFailure, u"сервер ответил с нарушением протокола"},
};

} // namespace

QString transportErrorText(QNetworkReply::NetworkError error)
{
    for (const ErrorText& entry : errorTexts)
        if (entry.error == error)
            return QString::fromUtf16(entry.text);
    // NoError has no row either and would read as a failure here, so call this for a request that
    // did fail.
    return QStringLiteral("сбой сети");
}

} // namespace zuvex
