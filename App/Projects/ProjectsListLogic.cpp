/*
 * Pure decisions over the store's projects and the open tabs: which cards each section gets, what
 * chips a card carries, and what a typed name or a drop amounts to. Nothing here keeps state or
 * changes its input, so results depend only on the arguments; an empty optional tells the caller
 * there is nothing to send.
 */
#include "App/Projects/ProjectsListLogic.h"

#include "App/Projects/Reorderable.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Support/UnicodeText.h"

using namespace Qt::StringLiterals;

namespace zuvex::ProjectsListLogic {

Sections sections(const QList<RelayProject>& projects, const QString& query)
{
    // A query of blanks trims to empty and filters nothing. Both sides are lowercased, so "AL"
    // matches "Portal".
    const QString q = unicode::trimUnicodeSpacesAndTabs(query).toLower();
    Sections out;
    for (const RelayProject& p : projects) {
        if (!q.isEmpty() && !p.name.toLower().contains(q))
            continue;
        (p.archived ? out.archived : out.inWork).append(p);
    }
    return out;
}

int waitingTabs(const QString& projectId, const QList<Workspace::Tab>& tabs)
{
    int n = 0;
    // A tab counts once even with both a question and permission requests pending; one without a
    // controller is skipped.
    for (const Workspace::Tab& tab : tabs)
        if (tab.projectId == projectId && tab.controller
            && (tab.controller->pendingQuestion() || !tab.controller->pendingPermissions().isEmpty()))
            ++n;
    return n;
}

bool hasOpenTab(const QString& projectId, const QList<Workspace::Tab>& tabs)
{
    for (const Workspace::Tab& tab : tabs)
        if (tab.projectId == projectId)
            return true;
    return false;
}

// With 3 sessions, a dirty branch "main", 1 active session and nothing waiting, this gives "3
// чат.", "main · правки" and "работает 1"; zero counts add no chip.
QList<ChipSpec> chips(const RelayProject& project, int waiting)
{
    QList<ChipSpec> out;
    out.append({QString::number(project.sessionCount) + u" чат."_s, Chip::Tone::plain});
    if (project.branch)
        out.append({*project.branch + (project.isDirty ? u" · правки"_s : QString()), Chip::Tone::plain});
    if (project.activeSessionCount >= 1)
        out.append({u"работает "_s + QString::number(project.activeSessionCount), Chip::Tone::ok});
    if (waiting >= 1)
        out.append({u"ждёт вас "_s + QString::number(waiting), Chip::Tone::accent});
    return out;
}

std::optional<QString> renameTo(const QString& typed, const QString& current)
{
    // Trimming comes before the comparison, so " Alpha " against "Alpha" is no rename.
    const QString t = typed.trimmed();
    if (t.isEmpty() || t == current)
        return std::nullopt;
    return t;
}

QString newProjectName(const QString& typed)
{
    return unicode::trimUnicodeSpacesAndTabs(typed);
}

std::optional<QList<QString>> movedOrder(const QList<RelayProject>& projects, const QString& dragged,
                                         const QString& target, bool after)
{
    QList<QString> ids;
    for (const RelayProject& p : projects)
        ids.append(p.id);
    return reorderedIds(ids, dragged, target, after);
}

} // namespace zuvex::ProjectsListLogic
