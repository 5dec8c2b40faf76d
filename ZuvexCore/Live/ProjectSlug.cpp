#include "ZuvexCore/Live/ProjectSlug.h"

#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr qsizetype maxLength = 64;

// The whole Russian alphabet and nothing else; ъ and ь give nothing.
const QHash<QString, QString>& cyrillicTable()
{
    static const QHash<QString, QString> table = [] {
        static constexpr std::pair<char16_t, const char*> entries[] = {
            {u'а', "a"},  {u'б', "b"},  {u'в', "v"},   {u'г', "g"}, {u'д', "d"},  {u'е', "e"},  {u'ё', "e"},
            {u'ж', "zh"}, {u'з', "z"},  {u'и', "i"},   {u'й', "y"}, {u'к', "k"},  {u'л', "l"},  {u'м', "m"},
            {u'н', "n"},  {u'о', "o"},  {u'п', "p"},   {u'р', "r"}, {u'с', "s"},  {u'т', "t"},  {u'у', "u"},
            {u'ф', "f"},  {u'х', "h"},  {u'ц', "ts"},  {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "sch"}, {u'ъ', ""},
            {u'ы', "y"},  {u'ь', ""},   {u'э', "e"},   {u'ю', "yu"}, {u'я', "ya"},
        };
        QHash<QString, QString> map;
        for (const auto& [letter, latin] : entries)
            map.insert(QString(QChar(letter)), QString::fromLatin1(latin));
        return map;
    }();
    return table;
}

// Full Unicode lower-casing without a locale's rules (Qt's toLower knows no final sigma).
QString lowerCased(const QString& text)
{
    icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    u.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

QStringList graphemes(const QString& text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

bool isLetterOrNumber(const QString& cluster)
{
    const char32_t first = cluster.at(0).isHighSurrogate() && cluster.size() > 1
                               ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                               : char32_t(cluster.at(0).unicode());
    return u_hasBinaryProperty(UChar32(first), UCHAR_ALPHABETIC)
           || u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

QString projectSlug(const QString& name)
{
    QString slug;
    for (const QString& cluster : graphemes(lowerCased(name))) {
        // By canonical equivalence: a decomposed ё is looked up as the precomposed one.
        const auto found = cyrillicTable().constFind(cluster.normalized(QString::NormalizationForm_C));
        if (found != cyrillicTable().cend())
            slug += *found;
        else if (isLetterOrNumber(cluster))
            slug += cluster;
        else if (cluster == u" "_s || cluster == u"-"_s || cluster == u"_"_s)
            slug += u'-';
    }
    while (slug.contains(u"--"_s))
        slug.replace(u"--"_s, u"-"_s);
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);

    const QStringList clusters = graphemes(slug);
    if (clusters.size() <= maxLength)
        return slug;
    return clusters.mid(0, maxLength).join(QString());
}

} // namespace zuvex
