/*
 * Holds the demo's text rules: trimming, comparing, counting and cutting by characters, parsing
 * and rounding numbers, and making a slug from a name. The character helpers build on
 * characters(), and latinSlug also uses a shared pair of ICU transliterators, made at first use
 * and run under their lock. Refusals are thrown as V2::APIError through fail().
 */
#include "ZuvexCore/V2/Demo/DemoText.h"

#include "ZuvexCore/Support/UnicodeText.h"
#include "ZuvexCore/V2/Models/APIError.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace zuvex::demo {

namespace {

icu::UnicodeString toIcu(const QString& text)
{
    // Both sides hold UTF-16, so the cast is enough. The explicit length keeps embedded null
    // characters.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Made once; an ICU transliterator is not safe to share between threads, hence the lock.
struct Transforms
{
    std::mutex lock;
    std::unique_ptr<icu::Transliterator> toLatin;
    std::unique_ptr<icu::Transliterator> withoutMarks;
};

Transforms& transforms()
{
    // The static's initializer runs once even when threads race to it. The object is never
    // deleted, so it stays usable while other statics are being destroyed.
    static Transforms* made = [] {
        auto* t = new Transforms;
        UErrorCode status = U_ZERO_ERROR;
        t->toLatin.reset(icu::Transliterator::createInstance("Any-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            t->toLatin.reset();
        // ICU calls do nothing when handed a failed status, so without this reset a failure of the
        // first transform would also cost the second.
        status = U_ZERO_ERROR;
        t->withoutMarks.reset(
            icu::Transliterator::createInstance("NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            t->withoutMarks.reset();
        return t;
    }();
    return *made;
}

// The transform's result, or nothing when there is no transform or it leaves nothing.
std::optional<QString> transform(icu::Transliterator* t, const QString& text)
{
    if (!t)
        return std::nullopt;
    icu::UnicodeString u = toIcu(text);
    t->transliterate(u);
    if (u.isEmpty())
        return std::nullopt;
    return fromIcu(u);
}

} // namespace

void fail(const QString& code, const QString& message)
{
    throw V2::APIError(code, message);
}

QString trimmed(const QString& text)
{
    // QChar::isSpace is the Unicode White_Space set: space separators, line and paragraph
    // separators, tab, the ASCII line breaks and U+0085.
    return text.trimmed();
}

QString spaceTrimmed(const QString& text)
{
    return unicode::trimUnicodeSpacesAndTabs(text);
}

QString lowerCased(const QString& text)
{
    return unicode::lowerCased(text);
}

bool equalText(const QString& a, const QString& b)
{
    // Normalizing makes "é" as one code point equal to "e" with a combining accent; the plain
    // comparison first spares that work for identical texts.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QStringList characters(const QString& text)
{
    return unicode::characters(text);
}

qsizetype characterCount(const QString& text)
{
    return characters(text).size();
}

QString characterPrefix(const QString& text, qsizetype count)
{
    const QStringList all = characters(text);
    if (all.size() <= count)
        return text;
    return all.mid(0, count).join(QString());
}

double roundedToTenths(double value)
{
    // Halves go away from zero: 0.25 becomes 0.3 and -0.25 becomes -0.3.
    return std::round(value * 10) / 10;
}

std::optional<qint64> parseDecimal(const QString& text)
{
    QStringView digits = text;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong would accept white space around the number. What is left
    // for it to refuse is overflow.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString latinSlug(const QString& name)
{
    QString text = name;
    {
        Transforms& t = transforms();
        // Held over both transforms and released at the end of the block; cutting the slug needs
        // no lock.
        std::lock_guard guard(t.lock);
        if (const auto latin = transform(t.toLatin.get(), name)) {
            // Without marks, or, when that leaves nothing, the name as typed.
            text = transform(t.withoutMarks.get(), *latin).value_or(name);
        }
    }
    QStringList pieces;
    QString piece;
    // Runs of a-z and 0-9 become pieces and anything else ends a run. "My App, v2!" gives
    // "my-app-v2": the comma closes "app", and the blank after it finds an empty piece and adds
    // nothing.
    for (const QString& c : characters(lowerCased(text))) {
        const bool asciiAlnum =
            c.size() == 1 && ((c.at(0) >= u'a' && c.at(0) <= u'z') || (c.at(0) >= u'0' && c.at(0) <= u'9'));
        if (asciiAlnum) {
            piece += c;
        } else if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
    }
    // The last run has no separator after it to close it. A name without usable characters leaves
    // no pieces and gives an empty slug.
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(u'-');
}

} // namespace zuvex::demo
