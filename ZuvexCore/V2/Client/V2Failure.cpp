/*
 * Sorts whatever can go wrong in a V2 call into one V2Failure and gives it its Russian text. Input
 * comes as a console error, a relay error, a reply's status and body, or a caught exception, which
 * `from` passes to the matching constructor or factory. The relay and reply constructors begin as
 * a placeholder `offline` and assign the real value over it. errorDescription then chooses the
 * text by case, and what() keeps a UTF-8 copy of it.
 */
#include "ZuvexCore/V2/Client/V2Failure.h"

#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/JsonReadable.h"
#include "ZuvexCore/V2/Client/V2Request.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// One user-perceived character counts as a lower-case letter when it is a single Lowercase scalar,
// or when lower-casing leaves it alone and it is a single Cased scalar or upper-casing changes it.
bool isLowercaseCharacter(const QString& character)
{
    // Works on whole code points, so a letter outside the basic plane is still one scalar. A
    // letter followed by a separate combining mark is two scalars and is judged by the case
    // changes below instead.
    const QList<uint> scalars = character.toUcs4();
    if (scalars.size() == 1 && u_hasBinaryProperty(UChar32(scalars.front()), UCHAR_LOWERCASE))
        return true;
    if (character.toLower() != character)
        return false;
    // Digits fail here: "2" has no case and does not change, so a code such as "error2" is not
    // taken for a machine code.
    return (scalars.size() == 1 && u_hasBinaryProperty(UChar32(scalars.front()), UCHAR_CASED))
        || character.toUpper() != character;
}

// A machine-readable code: not empty, only "_" and lower-case letters of any script.
bool isSnakeCaseCode(const QString& code)
{
    if (code.isEmpty())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The root locale keeps the result independent of the device's language. If ICU cannot make
    // the iterator, the text counts as no code.
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return false;
    // Must outlive the loop, because the iterator refers to this string without copying it. ICU's
    // offsets count UTF-16 units, as QString's do, so they can go straight to mid().
    const icu::UnicodeString text(reinterpret_cast<const UChar*>(code.utf16()), int32_t(code.size()));
    characters->setText(text);
    int32_t start = characters->first();
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
        const QString character = code.mid(start, end - start);
        if (character != "_"_L1 && !isLowercaseCharacter(character))
            return false;
    }
    return true;
}

std::optional<V2::APIError> decodeErrorBody(const QByteArray& body)
{
    // Only a decoding error means "no error body"; other exceptions go on to the caller.
    try {
        return json::decodeBytes<V2::APIError>(body);
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

} // namespace

V2Failure::V2Failure(Case c, int status, QString text, std::optional<V2::APIError> error)
    : m_case(c), m_status(status), m_text(std::move(text)), m_error(std::move(error))
{
}

// Each factory fills just the fields its case uses and leaves the rest at 0, empty or none, so
// operator== can compare every field without looking at the case.
V2Failure V2Failure::offline(QString text) { return V2Failure(Case::offline, 0, std::move(text)); }
V2Failure V2Failure::notFound(V2::APIError error) { return V2Failure(Case::notFound, 0, {}, std::move(error)); }
V2Failure V2Failure::conflict(V2::APIError error) { return V2Failure(Case::conflict, 0, {}, std::move(error)); }
V2Failure V2Failure::badRequest(V2::APIError error) { return V2Failure(Case::badRequest, 0, {}, std::move(error)); }
V2Failure V2Failure::routeMissing(QString request) { return V2Failure(Case::routeMissing, 0, std::move(request)); }
V2Failure V2Failure::server(int status, V2::APIError error) { return V2Failure(Case::server, status, {}, std::move(error)); }
V2Failure V2Failure::decoding(QString text) { return V2Failure(Case::decoding, 0, std::move(text)); }
V2Failure V2Failure::queued(QString label) { return V2Failure(Case::queued, 0, std::move(label)); }
V2Failure V2Failure::signedOut() { return V2Failure(Case::signedOut); }
V2Failure V2Failure::notRelay() { return V2Failure(Case::notRelay); }

// Starts as `badRequest` and changes the case only for the codes listed: "plan_changed" becomes
// `conflict`, while an unlisted code stays a refused request with its message.
V2Failure::V2Failure(const V2::APIError& apiError)
    : V2Failure(Case::badRequest, 0, {}, apiError)
{
    const QString& code = apiError.error;
    if (code == "not_found"_L1 || code == "item_not_found"_L1) {
        m_case = Case::notFound;
    } else if (code == "exists"_L1 || code == "conflict"_L1 || code == "plan_changed"_L1 || code == "not_proposed"_L1
               || code == "unclear"_L1) {
        m_case = Case::conflict;
    } else if (code == "unauthorized"_L1) {
        m_case = Case::signedOut;
        // Dropped so that the result equals signedOut(), which carries no error.
        m_error.reset();
    }
}

V2Failure::V2Failure(const RelayError& relayError)
    : V2Failure(Case::offline)
{
    // There is no default branch: a kind without one would stay the placeholder `offline` with
    // empty text.
    switch (relayError.kind()) {
    case RelayError::Case::server:
        *this = server(relayError.status(),
                       V2::APIError(QString(), relayError.text().isEmpty() ? std::nullopt
                                                                            : std::optional<QString>(relayError.text())));
        break;
    case RelayError::Case::transport:
        *this = offline(relayError.text());
        break;
    case RelayError::Case::decoding:
        *this = decoding(relayError.text());
        break;
    case RelayError::Case::unauthorized:
        *this = signedOut();
        break;
    case RelayError::Case::notFound:
        *this = notFound(V2::APIError(u"not_found"_s));
        break;
    case RelayError::Case::notRelay:
        *this = notRelay();
        break;
    case RelayError::Case::otpRequired:
    case RelayError::Case::sessionIsRemote:
    case RelayError::Case::otpNotDelivered:
        *this = server(0, V2::APIError(QString(), relayError.readableMessage()));
        break;
    }
}

// The order of the branches decides the case. 401 and 403 mean signed out whatever the body says,
// and a 400 with a decoded body stays `badRequest` whatever its code. A 404 with a code such as
// "item_not_found" means the item is missing, while "Not Found", with its capitals and blank,
// means the route is. What no branch claims is read by RelayError and mapped by the constructor
// above.
V2Failure::V2Failure(int status, const QByteArray& body, const V2Request& request)
    : V2Failure(Case::offline)
{
    const std::optional<V2::APIError> error = decodeErrorBody(body);
    const bool machineCode = error && isSnakeCaseCode(error->error);
    if (status == 401 || status == 403)
        *this = signedOut();
    else if (status == 400 && error)
        *this = badRequest(*error);
    else if (status == 404)
        *this = machineCode ? notFound(*error) : routeMissing(request.method + u' ' + request.path);
    else if (status == 409)
        *this = conflict(error ? *error : V2::APIError(u"conflict"_s));
    else if (status != 400 && machineCode)
        *this = server(status, *error);
    else
        *this = V2Failure(RelayError::fromResponse(status, body));
}

V2Failure V2Failure::from(std::exception_ptr error)
{
    // Rethrowing is the way to get the stored exception's type back, so `error` must not be null.
    // The specific handlers must stay before std::exception: V2Failure and OutboxQueued derive
    // from it and would otherwise be reduced to their text as `offline`.
    try {
        std::rethrow_exception(error);
    } catch (const V2Failure& failure) {
        return failure;
    } catch (const OutboxQueued& queuedWrite) {
        return queued(queuedWrite.label);
    } catch (const V2::APIError& apiError) {
        return V2Failure(apiError);
    } catch (const RelayError& relayError) {
        return V2Failure(relayError);
    } catch (const JsonEncodeError& encoding) {
        // `offline` also serves errors that have no case of their own, so isOffline() alone does
        // not prove a network problem.
        return offline(json::readableText(encoding));
    } catch (const JsonDecodeError& decodingError) {
        return decoding(json::readableText(decodingError));
    } catch (const std::exception& other) {
        return offline(QString::fromUtf8(other.what()));
    } catch (...) {
        return offline(u"неизвестная ошибка"_s);
    }
}

std::optional<V2::APIError> V2Failure::apiError() const
{
    return m_error;
}

QString V2Failure::errorDescription() const
{
    // The console's own message wins whenever there is one; the fallback serves a missing error or
    // a missing message.
    auto messageOr = [this](QString fallback) { return m_error && m_error->message ? *m_error->message : fallback; };
    switch (m_case) {
    case Case::offline:
        return u"Нет связи с сервером: "_s + m_text;
    case Case::notFound:
        return messageOr(u"Не найдено на сервере"_s);
    case Case::conflict:
        return messageOr(u"Уже изменилось — обновите экран"_s);
    case Case::badRequest:
        return messageOr(u"Сервер не принял запрос"_s);
    case Case::routeMissing:
        // The request's name stays available through text() but is not shown.
        return u"Сервер ещё не умеет этого — обновите сервер"_s;
    case Case::server:
        return messageOr(u"Сервер ответил "_s + QString::number(m_status));
    case Case::decoding:
        return u"Сервер ответил в неожиданном виде — возможно, приложение старше сервера. "_s + m_text;
    case Case::queued:
        return u"Нет связи: «"_s + m_text + u"» ждёт в очереди и уйдёт, как только сервер ответит"_s;
    case Case::signedOut:
        return u"Срок входа истёк или устройство отвязано — войдите снова"_s;
    case Case::notRelay:
        return u"По этому адресу открывается веб-страница, а не сервер ZUVEX AI. Введите адрес консоли — тот, что открываете в браузере."_s;
    }
    return QString();
}

const char* V2Failure::what() const noexcept
{
    // The returned pointer needs storage that outlives the call, hence the mutable member. It
    // holds until the next what() on this object or the object's end.
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}

bool V2Failure::operator==(const V2Failure& other) const
{
    // m_what is left out: it is derived from the other fields, and calling what() must not change
    // equality.
    if (m_case != other.m_case || m_status != other.m_status || m_text != other.m_text)
        return false;
    if (m_error.has_value() != other.m_error.has_value())
        return false;
    return !m_error || (m_error->error == other.m_error->error && m_error->message == other.m_error->message);
}

V2Failure refusedPathFailure()
{
    return V2Failure::badRequest(
        V2::APIError(u"invalid_path"_s, u"Адрес запроса ведёт за пределы /api/v2/ сервера — запрос не отправлен"_s));
}

QString OutboxQueued::errorDescription() const
{
    // Once V2Failure::from has turned this into `queued`, the text comes from
    // V2Failure::errorDescription, so the two wordings should change together.
    return u"Нет связи: «"_s + label + u"» ждёт в очереди и уйдёт, как только сервер ответит."_s;
}

const char* OutboxQueued::what() const noexcept
{
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}

} // namespace zuvex
