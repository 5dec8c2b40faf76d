/*
 * Turns a string of inline Markdown into plain text plus a list of styled runs. Inline::styled()
 * answers from a cache or calls parse(), which tries a simple reader first and falls back to md4c.
 * For md4c the text is surveyed, bare addresses become links, and each piece is encoded as UTF-8
 * with marker bytes that suppress block syntax; RunBuilder then receives the callbacks, drops the
 * markers and joins the runs. If md4c reports a failure, the original text comes back as one plain
 * run.
 */
#include "App/Kit/Inline.h"

#include "App/Kit/Autolink.h"
#include "App/Kit/InlineReaders.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <md4c-html.h>
#include <md4c.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace zuvex {

StyledText StyledText::plain(const QString& text)
{
    StyledText styled;
    styled.text = text;
    // Empty text gets no run at all, so a run of length zero is not produced.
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

// What the survey concludes: the text can be shown as it is, needs md4c, needs md4c after bare
// addresses are linked, or holds an unpaired surrogate and is shown unread.
enum class Reading { itself, markdown, markdownWithColon, unreadable };

// The 4 bytes to start with are the first line's two possible markers, one in front and one
// behind, of two bytes each.
struct Survey
{
    Reading reading = Reading::itself;
    //! Room the text takes in UTF-8 with every marker we may add.
    size_t bytes = 4;
};

// The ASCII characters the survey looks at; every other one is ordinary text of one byte.
constexpr std::array<bool, 128> surveyedAscii = [] {
    std::array<bool, 128> surveyed{};
    for (char16_t c : u"*_`[<\\&~\r\n:")
        surveyed[c] = true;
    // Set apart from the loop because a NUL cannot stand inside the literal. It needs md4c's
    // reading, which reports it separately so that it can become the replacement character.
    surveyed[0] = true;
    return surveyed;
}();

// Without any of these characters (and with no "://" of a bare address) md4c hands the text back
// unchanged, so most list items and table cells need no reading at all. Text that is not
// well-formed UTF-16 cannot be read as Markdown without changing it.
Survey survey(QStringView text)
{
    Reading reading = Reading::itself;
    const qsizetype n = text.size();
    // Every unit takes a byte at least.
    size_t bytes = 4 + size_t(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            if (QChar::isSurrogate(c)) {
                if (!QChar::isHighSurrogate(c) || i + 1 >= n || !text[i + 1].isLowSurrogate())
                    return Survey{Reading::unreadable, 0};
                ++i;  // the pair takes four bytes, counted as one, two and one
                bytes += 2;
            } else {
                // One byte is already counted per unit, so only the rest is added: é takes two
                // bytes and adds 1, € takes three and adds 2.
                bytes += c < 0x800 ? 1 : 2;
            }
            continue;
        }
        if (!surveyedAscii[c])
            continue;
        switch (c) {
        case u'\r':
        case u'\n':
            // Room for the two markers of the line that starts after this break. A "\r\n" pair
            // counts twice, which only makes the estimate larger.
            bytes += 4;
            // A "\r" forces a reading because breaks come out as "\n"; a lone "\n" would come back
            // unchanged. The test keeps an earlier markdownWithColon from being overwritten.
            if (c == u'\r' && reading == Reading::itself)
                reading = Reading::markdown;
            break;
        case u':':
            if (i + 2 < n && text[i + 1] == u'/' && text[i + 2] == u'/')
                reading = Reading::markdownWithColon;
            break;
        default:
            if (reading == Reading::itself)
                reading = Reading::markdown;
            break;
        }
    }
    return Survey{reading, bytes};
}

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// A view into the scratch buffers, which it does not own; the next prepare() on the same Scratch
// overwrites what it points to.
struct Source
{
    const char* bytes = nullptr;
    MD_SIZE size = 0;
    //! Byte offsets of the markers we put in, ascending.
    const std::vector<MD_OFFSET>* markers = nullptr;
};

// Writes one code point and returns the position after it; the caller must have made room. For é,
// 0xE9, the two-byte branch gives 0xC3 and 0xA9.
char* putUtf8(char* out, char32_t cp)
{
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

// Encodes well-formed UTF-16 into the scratch buffers, which stay allocated between calls.
struct Scratch
{
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    std::vector<MD_OFFSET> markers;
};

// Writes the text as UTF-8 with markers and records where each marker lies. The text must be
// well-formed UTF-16, since the second half of a pair is read without a check, and needed must
// cover the worst case, since writes are not bounded either. For " a\n\nb" the markers land at
// byte offsets 0 and 5.
Source prepare(QStringView text, size_t needed, Scratch& scratch)
{
    const qsizetype n = text.size();
    // The buffer only grows here, and its old content is not carried over because each call writes
    // from the start.
    if (scratch.capacity < needed) {
        scratch.bytes = std::make_unique<char[]>(needed);
        scratch.capacity = needed;
    }
    std::vector<MD_OFFSET>& markers = scratch.markers;
    markers.clear();
    char* const begin = scratch.bytes.get();
    char* out = begin;
    const QChar* in = text.data();
    const auto addMarker = [&] {
        markers.push_back(MD_OFFSET(out - begin));
        *out++ = markerBytes[0];
        *out++ = markerBytes[1];
    };
    qsizetype i = 0;
    // The exit test sits after the line has been handled, so empty text and the empty line after a
    // final break still get their marker.
    while (true) {
        // One line: md4c ends lines at "\r\n", "\r" and "\n" alike.
        if (i >= n || isLineBreak(in[i])) {
            // An empty line would end the paragraph in md4c, and spans could not run across it;
            // with a marker in it the line is no longer blank.
            addMarker();
        } else {
            const char16_t c = in[i].unicode();
            // A line that starts with a letter cannot open a block such as a list, quote or
            // heading, so it needs no marker. Setting bit 0x20 folds ASCII capitals to lower case.
            const bool letter = c < 0x80 ? ((c | 0x20) >= u'a' && (c | 0x20) <= u'z')
                : in[i].isHighSurrogate()
                ? QChar::isLetter(QChar::surrogateToUcs4(in[i], in[i + 1]))
                : in[i].isLetter();
            if (!letter)
                addMarker();
        }
        // Starts at zero for each line, so an empty line does not get a second marker because of
        // the line before it.
        char16_t last = 0;
        while (i < n) {
            const char16_t c = in[i].unicode();
            if (c < 0x80) {
                if (c == u'\n' || c == u'\r')
                    break;
                *out++ = char(c);
            } else if (QChar::isHighSurrogate(c)) {
                out = putUtf8(out, QChar::surrogateToUcs4(c, in[i + 1].unicode()));
                ++i;
            } else {
                out = putUtf8(out, c);
            }
            last = c;
            ++i;
        }
        if (last == u' ' || last == u'\t' || last == u'\v' || last == u'\f')
            addMarker();
        if (i >= n)
            break;
        // The pair is consumed as one break; taken singly, it would put an empty line with its own
        // marker between the two characters.
        if (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n') {
            *out++ = '\r';
            *out++ = '\n';
            i += 2;
        } else {
            *out++ = char(in[i].unicode());
            ++i;
        }
    }
    Q_ASSERT(size_t(out - begin) <= needed);
    return Source{begin, MD_SIZE(out - begin), &markers};
}

QString decodeNamedEntity(QByteArrayView entity)
{
    // The table is shared by all threads. The lock is held through the md4c call too, so lookups
    // wait for one another.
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
    // The entity's own characters are the result if the renderer's output does not have the
    // expected shape.
    QString decoded = QString::fromLatin1(entity);
    if (html.startsWith("<p>") && html.endsWith("</p>\n")) {
        // Cuts off the 3 bytes of the opening tag and the 5 of the closing tag with its line feed.
        const QByteArray inner = html.sliced(3, html.size() - 3 - 5);
        QByteArray plain;
        // One pass from left to right, so a decoded & is not read again as the start of another
        // escape. An unknown name such as &foo; comes back from the renderer as &amp;foo; and ends
        // up as it was written. Each i step is one short of the escape's length, as the loop adds
        // the last one.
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
    // The shortest numeric form, such as &#1;, has four characters; anything else is looked up by
    // name.
    if (entity.size() < 4 || entity[1] != '#')
        return decodeNamedEntity(entity);
    const bool hex = entity[2] == 'x' || entity[2] == 'X';
    // Leaves out the prefix and the closing semicolon: &#65; gives the digits 65 and &#x41; gives
    // 41, both of which stand for A.
    const QByteArrayView digits = entity.sliced(hex ? 3 : 2, entity.size() - (hex ? 3 : 2) - 1);
    char32_t cp = 0;
    for (char d : digits) {
        const int value = d >= '0' && d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
        cp = cp * (hex ? 16 : 10) + char32_t(value);
        // Stopping as soon as the value leaves the Unicode range keeps a long row of digits from
        // wrapping round to a valid code point.
        if (cp > 0x10FFFF)
            break;
    }
    // Zero, surrogates and values beyond Unicode have no character of their own here.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return QString(replacementCharacter);
    return QString::fromUcs4(&cp, 1);
}

// Collects md4c's callbacks into text and runs. Span callbacks only change the current style; text
// callbacks append characters and then attach them to a run in that style. One builder serves all
// pieces of a text, so run positions count from the start of the whole result.
class RunBuilder
{
public:
    // m_text is a buffer sized ahead, and m_used is the length filled so far; its size() is not
    // the length of the result until finish() cuts it.
    explicit RunBuilder(qsizetype size)
    {
        // Markup only ever shrinks the text, but for entities.
        m_text.resize(size + 16);
        result.runs.reserve(8);
    }

    //! The piece md4c reads next.
    void setSource(const Source& source) { m_source = &source; }

    StyledText result;

    // Moves the text and runs out, so it can be called only once, after the last piece.
    StyledText finish()
    {
        m_text.truncate(m_used);
        result.text = std::move(m_text);
        return std::move(result);
    }

    int enterSpan(MD_SPANTYPE type, void* detail)
    {
        switch (type) {
        // Counters and not flags, because spans of one kind can nest: leaving the inner emphasis
        // must not end the outer one.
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
        // Any value other than zero would make md4c stop parsing.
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
            // Guards removeLast(), which must not be called on an empty list.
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
        // Remembers where this piece starts, so extendRun() can tell how many units it added
        // whatever branch handled it.
        const qsizetype before = m_used;
        switch (type) {
        case MD_TEXT_BR:
        // Hard and soft breaks both become one line feed, whatever form the break had in the
        // source.
        case MD_TEXT_SOFTBR:
            put(u'\n');
            break;
        case MD_TEXT_NULLCHAR:
            put(replacementCharacter);
            break;
        case MD_TEXT_ENTITY:
            put(decodeEntity(QByteArrayView(text, size)));
            break;
        case MD_TEXT_CODE:
            // md4c turns a line break inside a code span into a space of its own.
            if (!inSource(text)) {
                put(u'\n');
                break;
            }
            putSource(text, size);
            break;
        default:
            putSource(text, size);
            break;
        }
        extendRun(before);
        return 0;
    }

private:
    const Source* m_source = nullptr;
    QString m_text;
    qsizetype m_used = 0;
    int m_emphasis = 0;
    int m_strong = 0;
    int m_code = 0;
    int m_strikethrough = 0;
    QList<QString> m_links;
    StyledText::Run m_style;

    // Tells md4c's pointers into our buffer from those to strings of its own; only the former can
    // have markers among them.
    bool inSource(const MD_CHAR* text) const
    {
        return text >= m_source->bytes && text < m_source->bytes + m_source->size;
    }

    void reserve(qsizetype units)
    {
        // Growing at least to double keeps many small additions from reallocating each time.
        if (m_used + units > m_text.size())
            m_text.resize(std::max(m_used + units, m_text.size() * 2));
    }

    void put(QChar c)
    {
        reserve(1);
        m_text.data()[m_used++] = c;
    }

    void put(const QString& text)
    {
        reserve(text.size());
        std::copy(text.cbegin(), text.cend(), m_text.data() + m_used);
        m_used += text.size();
    }

    // Decodes well-formed UTF-8 (md4c hands back pieces of what we encoded, or its own ASCII).
    void putUtf8(const char* text, qsizetype size)
    {
        // UTF-8 needs at least as many bytes as UTF-16 needs units, four bytes making two units at
        // most, so size is enough room. The write pointer is taken afterwards because growing can
        // move the buffer.
        reserve(size);
        QChar* out = m_text.data() + m_used;
        const uchar* in = reinterpret_cast<const uchar*>(text);
        const uchar* const end = in + size;
        while (in < end) {
            const uchar b = *in;
            if (b < 0x80) {
                *out++ = QChar(char16_t(b));
                ++in;
                continue;
            }
            char32_t cp;
            // The lead byte gives the length of the sequence. The following bytes are read without
            // a check against end, so a piece must not stop inside a character.
            if (b < 0xE0) {
                cp = (char32_t(b & 0x1F) << 6) | (in[1] & 0x3F);
                in += 2;
            } else if (b < 0xF0) {
                cp = (char32_t(b & 0x0F) << 12) | (char32_t(in[1] & 0x3F) << 6) | (in[2] & 0x3F);
                in += 3;
            } else {
                cp = (char32_t(b & 0x07) << 18) | (char32_t(in[1] & 0x3F) << 12)
                    | (char32_t(in[2] & 0x3F) << 6) | (in[3] & 0x3F);
                in += 4;
            }
            if (cp >= 0x10000) {
                *out++ = QChar(QChar::highSurrogate(cp));
                *out++ = QChar(QChar::lowSurrogate(cp));
            } else {
                *out++ = QChar(char16_t(cp));
            }
        }
        m_used = out - m_text.data();
    }

    // Source bytes without the markers among them.
    void putSource(const MD_CHAR* text, MD_SIZE size)
    {
        // Strings that md4c supplies itself have no offset in the source and are copied as they
        // are.
        if (!inSource(text)) {
            putUtf8(text, size);
            return;
        }
        MD_OFFSET offset = MD_OFFSET(text - m_source->bytes);
        const MD_OFFSET end = offset + size;
        const std::vector<MD_OFFSET>& markers = *m_source->markers;
        auto marker = std::lower_bound(markers.begin(), markers.end(), offset);
        // Copies the stretches between markers. With a marker at 0 and a piece from 0 to 4, the
        // first round copies nothing and moves to 2, and the second copies bytes 2 and 3.
        while (offset < end) {
            const MD_OFFSET next = marker != markers.end() && *marker < end ? *marker : end;
            if (next > offset)
                putUtf8(m_source->bytes + offset, next - offset);
            if (next == end)
                break;
            offset = std::min(end, next + markerSize);
            ++marker;
        }
    }

    // Does for link targets what putSource() does for visible text, but returns a string, so that
    // an address does not carry a marker's no-break space.
    QString sourceText(const MD_CHAR* piece, MD_SIZE size) const
    {
        QString text = QString::fromUtf8(piece, size);
        if (!inSource(piece))
            return text;
        // Markers are two bytes in UTF-8 and one unit here.
        const MD_OFFSET offset = MD_OFFSET(piece - m_source->bytes);
        const std::vector<MD_OFFSET>& markers = *m_source->markers;
        auto marker = std::lower_bound(markers.begin(), markers.end(), offset);
        QString kept;
        MD_OFFSET from = offset;
        for (; marker != markers.end() && *marker < offset + size; ++marker) {
            kept += QString::fromUtf8(m_source->bytes + from, *marker - from);
            from = *marker + markerSize;
        }
        // Still at the start means no marker lay inside the piece, and the text decoded above can
        // be used as it is.
        if (from == offset)
            return text;
        kept += QString::fromUtf8(m_source->bytes + from, offset + size - from);
        return kept;
    }

    QString attributeText(const MD_ATTRIBUTE& attribute) const
    {
        QString text;
        // The offsets end with an entry equal to the attribute's size, which stops the loop and
        // also gives the last piece its length. An empty attribute yields an empty string.
        for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
            const MD_CHAR* piece = attribute.text + attribute.substr_offsets[i];
            const MD_SIZE size = attribute.substr_offsets[i + 1] - attribute.substr_offsets[i];
            switch (attribute.substr_types[i]) {
            case MD_TEXT_ENTITY: text.append(decodeEntity(QByteArrayView(piece, size))); break;
            case MD_TEXT_NULLCHAR: text.append(replacementCharacter); break;
            default: text.append(sourceText(piece, size)); break;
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
        // The innermost open link supplies the address, and leaving it brings the outer one back.
        m_style.link = m_links.isEmpty() ? std::nullopt : std::optional<QString>(m_links.last());
        // A code label of a link looks like a link, not like code.
        m_style.look = m_style.link ? StyledText::Look::link
            : m_style.code          ? StyledText::Look::code
                                    : StyledText::Look::plain;
    }

    // Compares everything but start and length, the two fields that differ between neighbouring
    // runs.
    static bool sameStyle(const StyledText::Run& a, const StyledText::Run& b)
    {
        return a.emphasis == b.emphasis && a.strong == b.strong && a.code == b.code
            && a.strikethrough == b.strikethrough && a.look == b.look && a.link == b.link;
    }

    // Lengthens the last run where the new text follows it in the same style, and otherwise starts
    // another. For "a&amp;b" md4c delivers three texts, which end as one run of length 3. A piece
    // that held only a marker adds nothing and leaves the runs alone.
    void extendRun(qsizetype before)
    {
        const qsizetype added = m_used - before;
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

// The block callbacks do nothing but have to be set, since md4c calls them for the paragraph
// around the text.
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

// Says whether md4c should read the text. Dividing the limit by 8 leaves room for growth in the
// byte count: a line break, the costliest unit in the survey, counts five bytes.
bool isReadable(const QString& text, const Survey& found)
{
    // md4c counts in 32 bits.
    return found.reading != Reading::itself && found.reading != Reading::unreadable
        && text.size() <= qsizetype(std::numeric_limits<MD_SIZE>::max() / 8);
}

// Every bare address has a colon.
QString linkedText(const QString& text, const Survey& found)
{
    return found.reading == Reading::markdownWithColon ? autolinkOutsideCodeSpans(text) : text;
}

// Reads the linked text piece by piece into one builder. found describes text, the string before
// linking, which is also what is returned if a piece fails.
StyledText readMarkdown(const QString& text, const QString& linked, const Survey& found)
{
    const QStringView all(linked);
    const QList<qsizetype> ends = inlinereaders::pieceEnds(all);
    // One buffer for each thread, so readings in parallel share nothing and need no lock.
    thread_local Scratch scratch;
    static const MD_PARSER parser = readerFor();
    RunBuilder builder(linked.size());
    int failed = 0;
    qsizetype begin = 0;
    for (const qsizetype end : ends) {
        // Each piece is parsed on its own, so a span left open in one cannot reach into the next.
        const QStringView piece = all.sliced(begin, end - begin);
        // Every unit that linking adds takes three bytes at most.
        const size_t needed = ends.size() == 1
            ? found.bytes + 3 * size_t(linked.size() - text.size())
            : survey(piece).bytes;
        const Source source = prepare(piece, needed, scratch);
        builder.setSource(source);
        failed = md_parse(source.bytes, source.size, &parser, &builder);
        if (failed != 0 || end == all.size())
            break;
        // The line break between two pieces, outside any span.
        builder.text(MD_TEXT_SOFTBR, nullptr, 0);
        // Steps over the break that the line feed above stands for, two units for "\r\n" and one
        // otherwise, so that it is not read again.
        begin = end + (all.sliced(end).startsWith(u"\r\n") ? 2 : 1);
    }
    // A long text should not keep its scratch space for good.
    if (scratch.capacity > (size_t(1) << 22))
        scratch = Scratch();
    // Drops whatever the builder had collected, so a half-read text is not shown.
    if (failed != 0)
        return StyledText::plain(text);
    return builder.finish();
}

} // namespace

namespace inlinereaders {

// Reads text with md4c or returns it plain when reading is needless or impossible. A caller that
// has already linked the bare addresses passes the result in linked; with null the linking happens
// here.
StyledText readWithMd4c(const QString& text, const QString* linked)
{
    const Survey found = survey(text);
    if (!isReadable(text, found))
        return StyledText::plain(text);
    return readMarkdown(text, linked ? *linked : linkedText(text, found), found);
}

} // namespace inlinereaders

StyledText Inline::parse(const QString& text)
{
    QString linked;
    if (std::optional<StyledText> simple = inlinereaders::readSimple(text, &linked))
        return *std::move(simple);
    // A null string means the simple reader left no linked text behind, which differs from an
    // empty one; what it did leave is reused, so the linking is not done twice.
    return inlinereaders::readWithMd4c(text, linked.isNull() ? nullptr : &linked);
}

// Returns a copy of the cached value, or parses the text and stores the result under the text
// itself, with its length as the cost.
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
    // Created on first use and shared by all callers; the limit is in the same measure as the
    // costs passed to insert(), UTF-16 units of source text.
    static TextCache<Styled> instance(4'000'000);
    return instance;
}

} // namespace zuvex
