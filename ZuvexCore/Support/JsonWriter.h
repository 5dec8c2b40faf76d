#pragma once

// Compact JSON text written member by member, so that an object's keys come out in the order
// they are written (QJsonObject sorts them). Bytes match Qt's compact writer for the same
// values: strings as UTF-8 with only `"`, `\` and control characters escaped (a lone surrogate
// as \uXXXX), an integral double within ±2^53 as an integer (so -0 is 0), other doubles in
// Qt's shortest form.

#include <QByteArray>
#include <QJsonValue>
#include <QStringView>

#include <string_view>

namespace zuvex {

class JsonWriter
{
public:
    void beginObject()
    {
        separate();
        m_out += '{';
        m_comma = false;
    }
    void endObject()
    {
        m_out += '}';
        m_comma = true;
    }
    void beginArray()
    {
        separate();
        m_out += '[';
        m_comma = false;
    }
    void endArray()
    {
        m_out += ']';
        m_comma = true;
    }

    //! A member's key; the member's value is written next.
    void key(QStringView key);
    //! A key known to need no escaping (ASCII with no `"`, `\` or control character).
    void plainKey(std::string_view key)
    {
        separate();
        m_out += '"';
        m_out.append(key.data(), qsizetype(key.size()));
        m_out += "\":";
        m_comma = false;
    }

    void null() { scalar("null"); }
    void boolean(bool b) { scalar(b ? std::string_view("true") : std::string_view("false")); }
    void integer(qint64 i);
    //! A finite number; the caller refuses the others.
    void number(double d);
    void string(QStringView text);
    void latin1String(std::string_view text);
    //! A value built elsewhere, as Qt writes it.
    void value(const QJsonValue& value);

    const QByteArray& bytes() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

    //! Whether `text` can be written between quotes as it is.
    static constexpr bool isPlain(std::string_view text)
    {
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80 || c == '"' || c == '\\')
                return false;
        return true;
    }

private:
    void separate()
    {
        if (m_comma)
            m_out += ',';
    }
    void scalar(std::string_view text)
    {
        separate();
        m_out.append(text.data(), qsizetype(text.size()));
        m_comma = true;
    }
    void quoted(QStringView text);

    QByteArray m_out;
    bool m_comma = false;
};

} // namespace zuvex
