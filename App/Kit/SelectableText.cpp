/*
 * Shows rich text through a shared cache of built documents. The constructor, a change of look and
 * `setContent()` lead to `refresh()`, which computes a key, stops if that key is already shown,
 * and otherwise takes the document from the cache or builds and stores it.
 */
#include "App/Kit/SelectableText.h"

#include "App/Kit/Look.h"

#include <QTextDocument>

#include <charconv>

using namespace Qt::StringLiterals;

namespace zuvex {

SelectableText::SelectableText(RichText::Content content, QString key, Settings settings, QWidget* parent)
    : FeedTextView(parent), m_content(std::move(content)), m_key(std::move(key)), m_settings(std::move(settings))
{
    setHug(m_settings.hug);
    setCopyAll(m_settings.copyAll);
    Look::follow(this, [this] { refresh(); });
}

QString SelectableText::sizeText(double size)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, size);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 13 gives "13" and so "13.0", while 13.5 stays as it is; exponents, infinities and NaN get no
    // suffix.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf") && !text.contains(u"nan"))
        text += u".0"_s;
    return text;
}

QString SelectableText::cacheKey(bool plain, const Settings& s, bool dark, const QString& accent, const QString& key)
{
    // Whatever changes the built document must be part of the key. `hug` and `copyAll` are left
    // out because they only go to the view. The tint is written with its alpha, so two opacities
    // of one colour differ.
    const auto flag = [](bool b) { return b ? u"true"_s : u"false"_s; };
    QStringList parts{plain ? u"p"_s : u"m"_s, flag(s.document), sizeText(s.size), flag(dark), accent, flag(s.muted),
                      s.tint ? s.tint->name(QColor::HexArgb) : u"-"_s};
    // A text whose mailto addresses stay plain is a document of its own.
    if (s.webLinksOnly)
        parts.append(u"web"_s);
    parts.append(key);
    return parts.join(u'|');
}

TextCache<SelectableText::Built>& SelectableText::cache()
{
    static TextCache<Built> cache(8'000'000);
    return cache;
}

void SelectableText::setContent(RichText::Content content, QString key)
{
    m_content = std::move(content);
    m_key = std::move(key);
    refresh();
}

void SelectableText::refresh()
{
    const Tokens tokens = Theme::tokens();
    const QString key = cacheKey(m_content.kind == RichText::Content::Kind::plain, m_settings,
                                 tokens.appearance == Appearance::dark, tokens.storedAccent, m_key);
    // New content under an unchanged key stops here and is not shown.
    if (key == m_currentKey)
        return;
    m_currentKey = key;
    std::optional<Built> built = cache().object(key);
    if (!built) {
        // A tint wins over `muted`.
        const QColor color = m_settings.tint ? *m_settings.tint : m_settings.muted ? tokens.secondary : tokens.primary;
        auto document = std::make_shared<QTextDocument>();
        RichText::attributed(*document, m_content, {m_settings.size, m_settings.document, color, tokens, m_settings.webLinksOnly});
        // Two bytes per UTF-16 character; formatting is not counted.
        const qsizetype cost = 2 * qsizetype(document->characterCount());
        built = Built{std::move(document)};
        cache().insert(key, *built, cost);
    }
    // `built` shares ownership, so the document outlives this call even if the cache drops its
    // entry.
    showDocument(*built->document);
}

} // namespace zuvex
