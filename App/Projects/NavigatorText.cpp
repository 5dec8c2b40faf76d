#include "App/Projects/NavigatorText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto edge = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (begin < end && edge(text.at(begin)))
        ++begin;
    while (end > begin && edge(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString chatPreviewText(const QString& preview)
{
    QString text = preview;
    for (const QString& mark : {u"**"_s, u"__"_s, u"`"_s, u"#### "_s, u"### "_s, u"## "_s, u"# "_s})
        text.remove(mark);
    text.replace(u'\n', u' ');
    return trimSpacesAndTabs(text);
}

} // namespace zuvex
