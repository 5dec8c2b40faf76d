/*
 * Turns the ways a console call can fail into one RelayError and gives each its Russian text.
 * Refusals come in through fromResponse, and answers that do not decode through the two
 * fromDecodingFailure overloads. The stored text means something different in each case, so
 * readableMessage decides whether to show it, prefix it or ignore it. what() and failureText build
 * on readableMessage, so a failure reads the same whichever way it is reported.
 */
#include "ZuvexCore/Relay/RelayError.h"

#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/JsonReadable.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace zuvex {

// Private, so errors are made through the named functions, which keep the status at 0 for
// everything but server.
RelayError::RelayError(Case c, int status, QString text)
    : m_case(c)
    , m_status(status)
    , m_text(std::move(text))
{
}

RelayError RelayError::server(int status, QString message)
{
    return RelayError(Case::server, status, std::move(message));
}

RelayError RelayError::transport(QString text)
{
    return RelayError(Case::transport, 0, std::move(text));
}

RelayError RelayError::decoding(QString text)
{
    return RelayError(Case::decoding, 0, std::move(text));
}

RelayError RelayError::otpRequired(QString method)
{
    return RelayError(Case::otpRequired, 0, std::move(method));
}

QString RelayError::readableMessage() const
{
    switch (m_case) {
    case Case::server:
        // A refusal with status 502 and a body that is not JSON arrives here with an empty text
        // and reads "Сервер ответил 502".
        return m_text.isEmpty() ? u"Сервер ответил "_s + QString::number(m_status) : m_text;
    case Case::transport:
        return u"Нет связи с сервером: "_s + m_text;
    case Case::decoding:
        return u"Сервер ответил в неожиданном виде — возможно, приложение старше сервера. "_s + m_text;
    case Case::otpRequired:
        return u"Нужен код подтверждения"_s;
    case Case::unauthorized:
        return u"Срок входа истёк или устройство отвязано — войдите снова"_s;
    case Case::notFound:
        return u"Не найдено на сервере"_s;
    case Case::sessionIsRemote:
        return u"Задача идёт в терминале на компьютере — она только на чтение"_s;
    case Case::notRelay:
        return u"По этому адресу открывается веб-страница, а не сервер ZUVEX AI. "
               u"Введите адрес консоли — тот, что открываете в браузере."_s;
    case Case::otpNotDelivered:
        return u"Бот не смог прислать код в Telegram — войдите резервным кодом"_s;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new case lacks a text.
    return QString();
}

// The bytes are kept in m_what because the returned pointer must outlive this call. It holds until
// the next what() on the same object or the object's end.
const char* RelayError::what() const noexcept
{
    m_what = readableMessage().toUtf8();
    return m_what.constData();
}

namespace {

struct KnownCode
{
    QLatin1StringView code;
    const char16_t* message; // null: a case of its own
};

// Known codes win over the status; order matters only for readability.
constexpr KnownCode knownCodes[] = {
    {"invalid_password"_L1, u"Пароль не подошёл"},
    {"invalid_code"_L1, u"Код не подошёл или уже использован"},
    {"too_many_attempts"_L1, u"Слишком много попыток — подождите минуту"},
    {"password_not_set"_L1, u"На сервере не задан пароль — войдите кодом привязки"},
    {"otp_required"_L1, nullptr},
    {"invalid_otp"_L1, u"Код не подошёл — возьмите свежий"},
    {"otp_not_delivered"_L1, nullptr},
    {"setup_expired"_L1, u"Заготовка устарела — начните включение заново"},
    {"already_enabled"_L1, u"Второй фактор уже включён"},
    {"request_not_pending"_L1, u"Вопрос уже закрыт — агент получил ответ или пошёл дальше"},
    {"session_not_running"_L1, u"Разговор уже не работает — откройте его и напишите заново"},
};

} // namespace

RelayError RelayError::fromResponse(int status, const QByteArray& body)
{
    // Stays empty when the body is not JSON or is not an object. The lookups below then find
    // nothing and the status alone decides.
    QJsonObject reply;
    try {
        const QJsonValue parsed = json::parse(body);
        if (parsed.isObject())
            reply = parsed.toObject();
    } catch (const JsonDecodeError&) {
        // Not JSON: no reply object.
    }
    const QJsonValue errorMember = reply.value("error"_L1);
    const QString code = errorMember.isString() ? errorMember.toString() : QString();

    // For example, status 401 with "invalid_password" reports the wrong password, not an expired
    // sign-in.
    for (const KnownCode& known : knownCodes) {
        if (code != known.code)
            continue;
        if (known.message)
            return server(status, QString::fromUtf16(known.message));
        // Of the codes without a message only this one is told apart; the rest fall through to
        // otpNotDelivered. A new null entry in the table therefore needs its own branch here. A
        // missing method counts as "totp".
        if (code == "otp_required"_L1) {
            const QJsonValue method = reply.value("method"_L1);
            return otpRequired(method.isString() ? method.toString() : u"totp"_s);
        }
        return otpNotDelivered();
    }

    if (status == 404)
        return notFound();
    if (status == 401 || status == 403)
        return unauthorized();
    // Checked after the status, so this code has no effect on a 401, 403 or 404.
    if (code == "session_is_remote"_L1)
        return sessionIsRemote();
    // The console's own message comes first, then the raw code. With neither, the text is empty
    // and readableMessage shows the status.
    const QJsonValue message = reply.value("message"_L1);
    return server(status, message.isString() ? message.toString() : code);
}

RelayError RelayError::fromDecodingFailure(const JsonDecodeError& error, const QByteArray& body)
{
    // A body cut short on its way is a failure of the connection, not a console of another version.
    if (error.message().startsWith("not JSON"_L1) && json::endedEarly(body))
        return transport(u"ответ сервера пришёл не целиком"_s);
    // The text overload still looks at the body, so a web page is recognised on this path too.
    return fromDecodingFailure(json::readableText(error), body);
}

RelayError RelayError::fromDecodingFailure(const QString& description, const QByteArray& body)
{
    // Only the head is looked at: a web page announces itself with its first tag.
    const QString head = QString::fromUtf8(body.left(64)).trimmed();
    // The cut at 64 bytes may split a character at the end, which does no harm because only the
    // first one after the blanks is tested.
    if (head.startsWith(u'<'))
        return notRelay();
    return decoding(description);
}

QString RelayError::failureText(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type behind the pointer is found out. The pointer must not be
        // null, and RelayError has to be caught before std::exception, its base.
        std::rethrow_exception(error);
    } catch (const RelayError& e) {
        return e.readableMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return u"Неизвестная ошибка"_s;
}

} // namespace zuvex
