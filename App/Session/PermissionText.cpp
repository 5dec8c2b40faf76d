/*
 * Builds the texts of a permission card from the request and holds the fixed table of its three
 * decisions.
 */
#include "App/Session/PermissionText.h"

#include "App/Session/FeedRowText.h"

using namespace Qt::StringLiterals;

namespace zuvex::PermissionText {

QString title(const PendingPermission& permission)
{
    const QString what = permission.display
                             ? permission.display->title + u' ' + permission.display->subtitle
                             : permission.toolName;
    return u"Разрешить: "_s + what;
}

QString inputLine(const PendingPermission& permission, int maxLines)
{
    const QString summary = toolInputSummary(permission.input);
    if (summary.isEmpty())
        return {};
    const QStringList lines = summary.split(u'\n');
    // With maxLines 6 a summary of nine lines keeps its first six, with no mark for the cut; a
    // shorter one is returned unchanged.
    return lines.size() <= maxLines ? summary : lines.first(maxLines).join(u'\n');
}

const QList<Choice>& choices()
{
    // The order is relied on elsewhere: the panel's shortcut sends entry 0 and the card paints
    // entry 2 as the dangerous one.
    static const QList<Choice> table{
        {u"Разрешить"_s, Choice::Look::primary, PermissionDecision::allow},
        {u"Разрешать такие в этом разговоре"_s, Choice::Look::bordered, PermissionDecision::allowAlways},
        {u"Отклонить"_s, Choice::Look::destructive, PermissionDecision::deny},
    };
    return table;
}

} // namespace zuvex::PermissionText
