#include "App/Kit/Inline.h"

#include "App/Kit/Autolink.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <md4c-html.h>
#include <md4c.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace zuvex {

StyledText StyledText::plain(const QString& text)
{
    StyledText styled;
    styled.text = text;
    if (!text.isEmpty())
        styled.runs.append(Run{0, text.size(), false, false, false, false, std::nullopt, Look::plain});
    return styled;
}

namespace {

// Raw HTML stays literal text; md4c's own bare-address links stay off, since bare addresses
// were already rewritten into links by our rules.
constexpr unsigned readerFlags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH;

// A no-break space in front of a line keeps md4c from reading block syntax there (and from
// dropping indentation); one after trailing white space keeps it from dropping that. To the
// inline rules it is white space, as the line break it stands next to.
constexpr char markerBytes[] = "\xC2\xA0";
constexpr MD_SIZE markerSize = 2;

const QChar replacementCharacter(0xFFFD);

bool isWellFormed(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

void appendUtf8Text(QString& out, const char* text, qsizetype size)
{
    const bool ascii = std::all_of(text, text + size, [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        out.append(QLatin1StringView(text, size));
    else
        out.append(QString::fromUtf8(text, size));
}

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

struct Source
{
    QByteArray bytes;
    //! Byte offsets of the markers we put in, ascending.
    std::vector<MD_OFFSET> markers;
};

void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// Expects well-formed UTF-16.
Source prepare(QStringView text)
{
    Source source;
    source.bytes.reserve(text.size() + text.size() / 4 + 16);
    const auto addMarker = [&] {
        source.markers.push_back(MD_OFFSET(source.bytes.size()));
        source.bytes.append(markerBytes, markerSize);
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        // One line: md4c ends lines at "\r\n", "\r" and "\n" alike.
        char32_t first = 0;
        if (i < n && !isLineBreak(text[i]))
            first = text[i].isHighSurrogate() ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                              : text[i].unicode();
        if (first == 0 || !QChar::isLetter(first))
            addMarker();
        char16_t last = 0;
        while (i < n && !isLineBreak(text[i])) {
            const QChar c = text[i];
            if (c.unicode() < 0x80) {
                source.bytes.append(char(c.unicode()));
            } else if (c.isHighSurrogate()) {
                appendUtf8(source.bytes, QChar::surrogateToUcs4(c, text[i + 1]));
                ++i;
            } else {
                appendUtf8(source.bytes, c.unicode());
            }
            last = text[i].unicode();
            ++i;
        }
        if (last == u' ' || last == u'\t' || last == u'\v' || last == u'\f')
            addMarker();
        if (i >= n)
            break;
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            source.bytes.append("\r\n", 2);
            i += 2;
        } else {
            source.bytes.append(char(text[i].unicode()));
            ++i;
        }
    }
    return source;
}

QString decodeNamedEntity(QByteArrayView entity)
{
    static QMutex mutex;
    static QHash<QByteArray, QString> known;
    QMutexLocker lock(&mutex);
    const QByteArray key = entity.toByteArray();
    if (const auto hit = known.constFind(key); hit != known.cend())
        return *hit;

    // md4c's HTML renderer knows the HTML5 names; it writes "<p>…</p>\n", escaping & < > ".
    QByteArray html;
    md_html(
        entity.data(), MD_SIZE(entity.size()),
        [](const MD_CHAR* text, MD_SIZE size, void* userdata) {
            static_cast<QByteArray*>(userdata)->append(text, size);
        },
        &html, 0, 0);
    QString decoded = QString::fromLatin1(entity);
    if (html.startsWith("<p>") && html.endsWith("</p>\n")) {
        const QByteArray inner = html.sliced(3, html.size() - 3 - 5);
        QByteArray plain;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            const QByteArrayView rest = QByteArrayView(inner).sliced(i);
            if (rest.startsWith("&amp;")) {
                plain.append('&');
                i += 4;
            } else if (rest.startsWith("&lt;")) {
                plain.append('<');
                i += 3;
            } else if (rest.startsWith("&gt;")) {
                plain.append('>');
                i += 3;
            } else if (rest.startsWith("&quot;")) {
                plain.append('"');
                i += 5;
            } else {
                plain.append(inner[i]);
            }
        }
        decoded = QString::fromUtf8(plain);
    }
    // Made-up names are many; keep the table small.
    if (known.size() < 4096)
        known.insert(key, decoded);
    return decoded;
}

QString decodeEntity(QByteArrayView entity)
{
    if (entity.size() < 4 || entity[1] != '#')
        return decodeNamedEntity(entity);
    const bool hex = entity[2] == 'x' || entity[2] == 'X';
    const QByteArrayView digits = entity.sliced(hex ? 3 : 2, entity.size() - (hex ? 3 : 2) - 1);
    char32_t cp = 0;
    for (char d : digits) {
        const int value = d >= '0' && d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
        cp = cp * (hex ? 16 : 10) + char32_t(value);
        if (cp > 0x10FFFF)
            break;
    }
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return QString(replacementCharacter);
    return QString::fromUcs4(&cp, 1);
}

class RunBuilder
{
public:
    explicit RunBuilder(const Source& source) : m_source(source) {}

    StyledText result;

    int enterSpan(MD_SPANTYPE type, void* detail)
    {
        switch (type) {
        case MD_SPAN_EM: ++m_emphasis; break;
        case MD_SPAN_STRONG: ++m_strong; break;
        case MD_SPAN_CODE: ++m_code; break;
        case MD_SPAN_DEL: ++m_strikethrough; break;
        case MD_SPAN_A:
            m_links.append(attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href));
            break;
        default: break;  // an image shows its description as plain text
        }
        updateStyle();
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type)
    {
        switch (type) {
        case MD_SPAN_EM: --m_emphasis; break;
        case MD_SPAN_STRONG: --m_strong; break;
        case MD_SPAN_CODE: --m_code; break;
        case MD_SPAN_DEL: --m_strikethrough; break;
        case MD_SPAN_A:
            if (!m_links.isEmpty())
                m_links.removeLast();
            break;
        default: break;
        }
        updateStyle();
        return 0;
    }

    int text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size)
    {
        const qsizetype before = result.text.size();
        switch (type) {
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR:
            result.text.append(u'\n');
            break;
        case MD_TEXT_NULLCHAR:
            result.text.append(replacementCharacter);
            break;
        case MD_TEXT_ENTITY:
            result.text.append(decodeEntity(QByteArrayView(text, size)));
            break;
        case MD_TEXT_CODE:
            // md4c turns a line break inside a code span into a space of its own.
            if (!inSource(text)) {
                result.text.append(u'\n');
                break;
            }
            appendSource(result.text, text, size);
            break;
        default:
            appendSource(result.text, text, size);
            break;
        }
        extendRun(before);
        return 0;
    }

private:
    const Source& m_source;
    int m_emphasis = 0;
    int m_strong = 0;
    int m_code = 0;
    int m_strikethrough = 0;
    QList<QString> m_links;
    StyledText::Run m_style;

    bool inSource(const MD_CHAR* text) const
    {
        return text >= m_source.bytes.constData()
            && text < m_source.bytes.constData() + m_source.bytes.size();
    }

    // Appends source bytes without the markers among them.
    void appendSource(QString& out, const MD_CHAR* text, MD_SIZE size) const
    {
        if (!inSource(text)) {
            appendUtf8Text(out, text, size);
            return;
        }
        MD_OFFSET offset = MD_OFFSET(text - m_source.bytes.constData());
        const MD_OFFSET end = offset + size;
        auto marker = std::lower_bound(m_source.markers.begin(), m_source.markers.end(), offset);
        while (offset < end) {
            const MD_OFFSET next =
                marker != m_source.markers.end() && *marker < end ? *marker : end;
            if (next > offset)
                appendUtf8Text(out, m_source.bytes.constData() + offset, next - offset);
            if (next == end)
                break;
            offset = std::min(end, next + markerSize);
            ++marker;
        }
    }

    QString attributeText(const MD_ATTRIBUTE& attribute) const
    {
        QString text;
        for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
            const MD_CHAR* piece = attribute.text + attribute.substr_offsets[i];
            const MD_SIZE size = attribute.substr_offsets[i + 1] - attribute.substr_offsets[i];
            switch (attribute.substr_types[i]) {
            case MD_TEXT_ENTITY: text.append(decodeEntity(QByteArrayView(piece, size))); break;
            case MD_TEXT_NULLCHAR: text.append(replacementCharacter); break;
            default: appendSource(text, piece, size); break;
            }
        }
        return text;
    }

    void updateStyle()
    {
        m_style.emphasis = m_emphasis > 0;
        m_style.strong = m_strong > 0;
        m_style.code = m_code > 0;
        m_style.strikethrough = m_strikethrough > 0;
        m_style.link = m_links.isEmpty() ? std::nullopt : std::optional<QString>(m_links.last());
        // A code label of a link looks like a link, not like code.
        m_style.look = m_style.link ? StyledText::Look::link
            : m_style.code          ? StyledText::Look::code
                                    : StyledText::Look::plain;
    }

    static bool sameStyle(const StyledText::Run& a, const StyledText::Run& b)
    {
        return a.emphasis == b.emphasis && a.strong == b.strong && a.code == b.code
            && a.strikethrough == b.strikethrough && a.look == b.look && a.link == b.link;
    }

    void extendRun(qsizetype before)
    {
        const qsizetype added = result.text.size() - before;
        if (added <= 0)
            return;
        if (!result.runs.isEmpty()) {
            StyledText::Run& last = result.runs.last();
            if (last.start + last.length == before && sameStyle(last, m_style)) {
                last.length += added;
                return;
            }
        }
        StyledText::Run run = m_style;
        run.start = before;
        run.length = added;
        result.runs.append(std::move(run));
    }
};

MD_PARSER readerFor()
{
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = readerFlags;
    parser.enter_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* userdata) {
        return static_cast<RunBuilder*>(userdata)->enterSpan(type, detail);
    };
    parser.leave_span = [](MD_SPANTYPE type, void*, void* userdata) {
        return static_cast<RunBuilder*>(userdata)->leaveSpan(type);
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata) {
        return static_cast<RunBuilder*>(userdata)->text(type, text, size);
    };
    return parser;
}

} // namespace

StyledText Inline::parse(const QString& text)
{
    // Text that is not well-formed UTF-16 cannot be read as Markdown without changing it.
    if (!isWellFormed(text))
        return StyledText::plain(text);
    const QString linked = autolinkOutsideCodeSpans(text);
    const Source source = prepare(linked);
    if (source.bytes.size() > qsizetype(std::numeric_limits<MD_SIZE>::max()))
        return StyledText::plain(text);
    static const MD_PARSER parser = readerFor();
    RunBuilder builder(source);
    if (md_parse(source.bytes.constData(), MD_SIZE(source.bytes.size()), &parser, &builder) != 0)
        return StyledText::plain(text);
    return builder.result;
}

StyledText Inline::styled(const QString& text)
{
    if (std::optional<Styled> hit = cache().object(text))
        return hit->value;
    StyledText value = parse(text);
    cache().insert(text, Styled{value}, text.size());
    return value;
}

TextCache<Inline::Styled>& Inline::cache()
{
    static TextCache<Styled> instance(4'000'000);
    return instance;
}

} // namespace zuvex
