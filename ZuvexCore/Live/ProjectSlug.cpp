/*
 * Builds the slug in three passes: clusters of the lower-cased name are mapped or dropped, hyphens
 * are collapsed and trimmed, and the result is cut by cluster. Collapsing must come after mapping,
 * because a dropped character can leave hyphens side by side: "a & b" first gives "a--b", then
 * "a-b". The letter table is built on first use and shared by later calls.
 */
#include "ZuvexCore/Live/ProjectSlug.h"

#include "ZuvexCore/Support/UnicodeText.h"

#include <QHash>
#include <QStringList>

#include <unicode/uchar.h>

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

// Judges a non-empty cluster by its first code point, so a letter with combining marks passes
// whole. A surrogate pair is joined first, since half of one has neither property.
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
    for (const QString& cluster : unicode::characters(unicode::lowerCased(name))) {
        // By canonical equivalence: a decomposed ё is looked up as the precomposed one.
        const auto found = cyrillicTable().constFind(cluster.normalized(QString::NormalizationForm_C));
        // An empty value still counts as found, so ъ is dropped here instead of passing the letter
        // test below: "объект" gives "obekt".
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

    // Counting clusters keeps the cut from splitting a surrogate pair or a letter from its marks.
    const QStringList clusters = unicode::characters(slug);
    if (clusters.size() <= maxLength)
        return slug;
    return clusters.mid(0, maxLength).join(QString());
}

} // namespace zuvex
