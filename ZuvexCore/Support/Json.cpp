/*
 * Builds and renders the JSON failure messages, tells a response cut off mid-way from a malformed
 * one, and converts between JSON text and QJsonValue. A codec throws an error holding only a
 * message; each enclosing codec catches it, prepends its own member, index or map key and
 * rethrows, so the path grows from the innermost value outwards. The Russian rendering matches the
 * English messages by their text, so a reworded message must be changed in its table too.
 */
#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/Support/JsonReadable.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cctype>
#include <utility>

using namespace Qt::StringLiterals;

namespace zuvex {

// The path starts empty, meaning the top-level value, until an enclosing codec prepends to it.
JsonDecodeError::JsonDecodeError(QString message)
    : m_message(std::move(message))
{
}

QString JsonDecodeError::text() const
{
    return m_path.isEmpty() ? m_message : m_path + u": "_s + m_message;
}

namespace {

// The codec's reasons are written in English for logs and tests; the user reads them in Russian.
constexpr std::pair<QLatin1StringView, const char16_t*> readableReasons[] = {
    {"expected a bool"_L1, u"ожидалось логическое значение"},
    {"expected a string"_L1, u"ожидалась строка"},
    {"expected a number"_L1, u"ожидалось число"},
    {"expected a time"_L1, u"ожидалось время"},
    {"expected a URL"_L1, u"ожидался адрес"},
    {"expected an array"_L1, u"ожидался список"},
    {"expected an object"_L1, u"ожидался объект"},
    {"expected base64 text"_L1, u"ожидался текст в Base64"},
    {"expected Base64"_L1, u"ожидался текст в Base64"},
    {"integer out of range"_L1, u"целое число вне допустимых пределов"},
    {"not a V2 path"_L1, u"не путь запроса"},
    {"not a finite number"_L1, u"число не конечно"},
    {"enum case without a wire text"_L1, u"значение, у которого нет текста для сервера"},
    {"more than one value"_L1, u"больше одного значения"},
    {"unknown value"_L1, u"неизвестное значение"},
    {"not JSON: empty"_L1, u"пустой ответ"},
    {"not JSON"_L1, u"не JSON"},
    {" at offset "_L1, u", позиция "},
};

} // namespace

QString json::readableText(const JsonDecodeError& error)
{
    QString reason = error.message();
    // Compared whole rather than put in the table, because the table replaces substrings and
    // parser messages may contain this word too.
    if (reason == "missing"_L1)
        reason = u"нет значения"_s;
    // Every entry is tried, so one message can have several parts translated. Table order matters:
    // "not JSON: empty" must come before "not JSON", which would otherwise consume its beginning.
    for (const auto& [english, russian] : readableReasons)
        reason.replace(english, QString::fromUtf16(russian));
    return error.path().isEmpty() ? reason : error.path() + u": "_s + reason;
}

bool json::endedEarly(const QByteArray& text)
{
    const QByteArray body = text.trimmed();
    // An empty body was sent empty (a 204 to a read, say): it is the wrong answer, not a cut one.
    if (body.isEmpty() || (body.front() != '{' && body.front() != '['))
        return false;
    // Walk the nesting: a value that closes before the end is whole, whatever is wrong in it.
    QByteArray open;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            open.append(c == '{' ? '}' : ']');
        } else if (c == '}' || c == ']') {
            // A closer of the wrong kind is malformed text, which no continuation could repair.
            if (open.isEmpty() || open.back() != c)
                return false;
            open.chop(1);
            if (open.isEmpty())
                return false;
        }
    }
    // Cut short: the text is the beginning of a JSON value when closing what it left open makes
    // one (a last number or word cut in the middle stands for a whole value).
    QByteArray whole = body;
    // The outermost bracket is still unclosed here, so `open` holds at least one closer.
    if (inString) {
        // A lone trailing backslash would escape the quote added next and leave the string open.
        if (escaped)
            whole.chop(1);
        whole.append('"');
    } else {
        // A last word or number cut in the middle, where a value may stand, stands for a whole one.
        qsizetype cut = whole.size();
        while (cut > 0 && (std::isalnum(static_cast<unsigned char>(whole[cut - 1])) || whole[cut - 1] == '+'
                           || whole[cut - 1] == '-' || whole[cut - 1] == '.'))
            --cut;
        const QByteArray word = whole.mid(cut);
        whole = whole.first(cut).trimmed();
        // The cut word is checked, then dropped. `{"a":tr` becomes `{"a":`, which is completed
        // with null below; `[1,2` becomes `[1,` and then loses its comma.
        if (!word.isEmpty()) {
            const bool literal = QByteArray("true").startsWith(word) || QByteArray("false").startsWith(word)
                              || QByteArray("null").startsWith(word)
                              || std::all_of(word.cbegin(), word.cend(), [](char c) {
                                     return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-'
                                         || c == '.' || c == 'e' || c == 'E';
                                 });
            const char before = whole.isEmpty() ? '\0' : whole.back();
            // After '{' or a comma inside an object a quoted key must follow, so a bare word there
            // is an error, not a cut value.
            const bool valuePlace = before == ':' || ((before == '[' || before == ',') && open.back() == ']');
            if (!literal || !valuePlace)
                return false;
        }
        if (whole.endsWith(','))
            whole.chop(1);
        else if (whole.endsWith(':'))
            whole.append("null");
    }
    QByteArray closers = open;
    std::reverse(closers.begin(), closers.end());
    // The second ending serves text cut in or just after a key: `{"a` becomes `{"a"`, which fails
    // with `}` but parses with `:null}`.
    for (const QByteArray& ending : {closers, ":null" + closers}) {
        QJsonParseError error{};
        QJsonDocument::fromJson(whole + ending, &error);
        if (error.error == QJsonParseError::NoError)
            return true;
    }
    return false;
}

const char* JsonDecodeError::what() const noexcept
{
    // Rebuilt on each call because the path may have grown since the last one; the returned
    // pointer lasts until the next call or the end of this object.
    m_what = text().toUtf8();
    return m_what.constData();
}

void JsonDecodeError::prependMember(std::string_view key)
{
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    // An index attaches without a dot: "seq", then index 3, then "events" gives "seq", "[3].seq",
    // "events[3].seq".
    if (m_path.isEmpty() || m_path.startsWith(u'['))
        m_path = name + m_path;
    else
        m_path = name + u'.' + m_path;
}

void JsonDecodeError::prependIndex(qsizetype index)
{
    const QString segment = u'[' + QString::number(index) + u']';
    m_path = (m_path.isEmpty() || m_path.startsWith(u'[')) ? segment + m_path : segment + u'.' + m_path;
}

void JsonDecodeError::prependMapKey(const QString& key)
{
    QString quoted = key;
    // Backslashes are doubled first; in the other order, those added before quotes would be
    // doubled too. The key `a"b` gives `["a\"b"]`.
    quoted.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    const QString segment = u"[\""_s + quoted + u"\"]"_s;
    m_path = (m_path.isEmpty() || m_path.startsWith(u'[')) ? segment + m_path : segment + u'.' + m_path;
}

namespace json::detail {

void fail(const char* message)
{
    throw JsonDecodeError(QString::fromLatin1(message));
}

// Text of exactly 40 UTF-16 units is shown whole; 41 units become the first 40 and an ellipsis.
void failUnknownEnum(const QString& text)
{
    // The text comes from outside: keep the message short.
    const QString shown = text.size() > 40 ? text.left(40) + u'…' : text;
    throw JsonDecodeError(u"unknown value \""_s + shown + u'"');
}

void failEncode(const char* message)
{
    // The encoding codecs catch this derived type to add their path, while a handler for
    // JsonDecodeError receives it as well.
    throw JsonEncodeError(QString::fromLatin1(message));
}

// The key is already in the path, so a caller that prepends the same key again would name it
// twice.
void failMissing(std::string_view key)
{
    JsonDecodeError e(u"missing"_s);
    e.prependMember(key);
    throw e;
}

} // namespace json::detail

QByteArray JsonCodec<QByteArray>::decode(const QJsonValue& v, JsonOptions)
{
    if (!v.isString())
        json::detail::fail("expected a string");
    // Without the abort option, Qt skips characters outside the Base64 alphabet and returns
    // altered bytes instead of failing.
    auto result = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        json::detail::fail("expected base64 text");
    return *result;
}

QJsonValue JsonCodec<QByteArray>::encode(const QByteArray& b)
{
    return QJsonValue(QString::fromLatin1(b.toBase64()));
}

// Base64 text is ASCII with no quotes or backslashes, so it needs no escaping.
void JsonCodec<QByteArray>::write(JsonWriter& w, const QByteArray& b)
{
    const QByteArray text = b.toBase64();
    w.latin1String(std::string_view(text.constData(), size_t(text.size())));
}

namespace json {

QJsonValue parse(const QByteArray& text)
{
    qsizetype start = 0;
    // Only finds the first significant character to choose a branch; the whole text is still
    // parsed, so error offsets count from its real start.
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' || text[start] == '\r'))
        ++start;
    if (start == text.size())
        throw JsonDecodeError(u"not JSON: empty"_s);

    QJsonParseError error{};
    const char first = text[start];
    if (first == '{' || first == '[') {
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            throw JsonDecodeError(u"not JSON: "_s + error.errorString() + u" at offset "_s + QString::number(error.offset));
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    // QJsonDocument refuses a top-level scalar: read it as the one element of an array.
    const QJsonDocument doc = QJsonDocument::fromJson('[' + text + ']', &error);
    // The wrapping makes `1,2` a valid array of two elements, so the size has to be checked as
    // well.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        // One is taken off for the added '['; the clamp keeps an error at the bracket itself from
        // giving -1.
        const int offset = error.error != QJsonParseError::NoError ? qMax(0, error.offset - 1) : 0;
        throw JsonDecodeError(u"not JSON: "_s
                              + (error.error != QJsonParseError::NoError ? error.errorString() : u"more than one value"_s)
                              + u" at offset "_s + QString::number(offset));
    }
    return doc.array().first();
}

QByteArray serialize(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Scalars go through a one-element array whose brackets are then stripped: 5 is written as
    // `[5]` and returned as `5`.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace json
} // namespace zuvex
