/*
 * Appends JSON text to one growing byte buffer. m_comma is the state the methods share: a finished
 * value sets it, a key clears it, and separate() reads it before the next item to decide on a
 * comma. Nothing checks nesting, so the caller must pair begins with ends and follow a key with
 * one value. Text goes through quoted(), which writes into the buffer by raw pointer, except
 * Latin-1 text that needs no escaping.
 */
#include "ZuvexCore/Support/JsonWriter.h"

#include "ZuvexCore/Support/Json.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace zuvex {

namespace {

constexpr char hexDigit(unsigned v)
{
    return char(v < 10 ? '0' + v : 'a' + (v - 10));
}

char* escapeUnit(char* p, char16_t u)
{
    *p++ = '\\';
    *p++ = 'u';
    *p++ = hexDigit((u >> 12) & 0xf);
    *p++ = hexDigit((u >> 8) & 0xf);
    *p++ = hexDigit((u >> 4) & 0xf);
    *p++ = hexDigit(u & 0xf);
    return p;
}

} // namespace

void JsonWriter::key(QStringView key)
{
    separate();
    quoted(key);
    m_out += ':';
    m_comma = false;
}

void JsonWriter::integer(qint64 i)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    separate();
    m_out.append(digits, end - digits);
    m_comma = true;
}

void JsonWriter::number(double d)
{
    // QJsonValue keeps an integral double within ±2^53 as an integer, and Qt writes it so.
    constexpr double exact = 9007199254740992.0;
    // The range test keeps the cast to qint64 defined; 3.0 is written as 3, and 0.5 falls through.
    if (d >= -exact && d <= exact && d == std::trunc(d)) {
        integer(static_cast<qint64>(d));
        return;
    }
    separate();
    m_out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    m_comma = true;
}

void JsonWriter::string(QStringView text)
{
    separate();
    quoted(text);
    m_comma = true;
}

void JsonWriter::latin1String(std::string_view text)
{
    separate();
    if (isPlain(text)) {
        m_out += '"';
        m_out.append(text.data(), qsizetype(text.size()));
        m_out += '"';
    } else {
        quoted(QString::fromLatin1(text.data(), qsizetype(text.size())));
    }
    m_comma = true;
}

void JsonWriter::value(const QJsonValue& value)
{
    separate();
    m_out += json::serialize(value);
    m_comma = true;
}

void JsonWriter::quoted(QStringView text)
{
    // Room for the common case (3 bytes per unit at most, outside escapes); grown on demand.
    qsizetype at = m_out.size();
    m_out.resize(at + text.size() * 3 + 16);
    char* p = m_out.data() + at;
    char* limit = m_out.data() + m_out.size() - 8;
    *p++ = '"';
    const char16_t* src = text.utf16();
    const char16_t* const end = src + text.size();
    while (src != end) {
        if (p >= limit) {
            // resize may move the buffer, so p is kept as an offset and both pointers are taken
            // again.
            at = p - m_out.data();
            m_out.resize(m_out.size() + (end - src) * 3 + 16);
            p = m_out.data() + at;
            limit = m_out.data() + m_out.size() - 8;
        }
        const char16_t u = *src++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *p++ = char(u);
                continue;
            }
            *p++ = '\\';
            switch (u) {
            case '"': *p++ = '"'; break;
            case '\\': *p++ = '\\'; break;
            case '\b': *p++ = 'b'; break;
            case '\f': *p++ = 'f'; break;
            case '\n': *p++ = 'n'; break;
            case '\r': *p++ = 'r'; break;
            case '\t': *p++ = 't'; break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = hexDigit(u >> 4);
                *p++ = hexDigit(u & 0xf);
            }
        } else if (u < 0x800) {
            *p++ = char(0xc0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *p++ = char(0xe0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
            *p++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xdc00 && src != end && *src >= 0xdc00 && *src <= 0xdfff) {
            // U+1F600 arrives as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes
            // from two units.
            const char32_t c = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(*src++) - 0xdc00);
            *p++ = char(0xf0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3f));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
            *p++ = char(0x80 | (c & 0x3f));
        } else {
            // A surrogate without its partner is no UTF-8; the escape keeps it, as Qt does.
            p = escapeUnit(p, u);
        }
    }
    *p++ = '"';
    m_out.truncate(p - m_out.data());
}

} // namespace zuvex
