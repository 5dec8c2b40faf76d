/*
 * Flattens Markdown by deleting marks as plain text, without parsing.
 */
#include "App/Projects/NavigatorText.h"

#include "ZuvexCore/Support/UnicodeText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QString chatPreviewText(const QString& preview)
{
    QString text = preview;
    // Longer heading marks go first: removing "# " first would turn "### A" into "##A".
    for (const QString& mark : {u"**"_s, u"__"_s, u"`"_s, u"#### "_s, u"### "_s, u"## "_s, u"# "_s})
        text.remove(mark);
    text.replace(u'\n', u' ');
    return unicode::trimUnicodeSpacesAndTabs(text);
}

} // namespace zuvex
