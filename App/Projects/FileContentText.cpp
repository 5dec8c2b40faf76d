#include "App/Projects/FileContentText.h"

#include "App/Kit/SizeDateText.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace zuvex::FileContentText {

bool isMarkdown(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(u".md"_s) || lower.endsWith(u".markdown"_s) || lower.endsWith(u".mdx"_s);
}

QString headerLine(const FileView& view)
{
    QStringList parts;
    for (const QString& part : {view.rel, view.size ? byteSizeText(*view.size) : QString(),
                                view.truncated.value_or(false) ? u"показано начало"_s : QString()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u" · "_s);
}

Body body(const FileView& view, bool markdown, bool showSource)
{
    if (view.binary.value_or(false))
        return Body::notText;
    return markdown && !showSource ? Body::page : Body::source;
}

QString shownText(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    // One pass over spans: QString::replace of "\r\n" takes a fifth of a second on 10 MB.
    const QStringView all(*text);
    QString out;
    out.reserve(all.size() + all.size() / maxShownLine + 1);
    qsizetype at = 0;
    while (at < all.size()) {
        qsizetype end = at;
        while (end < all.size() && end - at < maxShownLine && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        // A surrogate pair stays whole, so a piece may run one past the limit.
        if (end < all.size() && end - at == maxShownLine && all[end].isLowSurrogate())
            ++end;
        out.append(all.mid(at, end - at));
        if (end == all.size())
            break;
        // A line end, or a break of a long line.
        out.append(u'\n');
        if (all[end] == u'\r' || all[end] == u'\n')
            end += all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n' ? 2 : 1;
        at = end;
    }
    return out;
}

} // namespace zuvex::FileContentText
