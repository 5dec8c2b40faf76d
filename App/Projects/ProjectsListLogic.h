#pragma once

#include "App/Kit/Chip.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! What the projects list decides, apart from drawing.
namespace ProjectsListLogic {

struct ChipSpec
{
    QString text;
    Chip::Tone tone = Chip::Tone::plain;
    bool operator==(const ChipSpec&) const = default;
};

struct Sections
{
    QList<RelayProject> inWork;
    QList<RelayProject> archived;
};

//! The cards in work and the archived ones in the store's order, filtered by the query.
Sections sections(const QList<RelayProject>& projects, const QString& query);
//! Dragging is off while a filter is typed.
inline bool reorderEnabled(const QString& query) { return query.isEmpty(); }

//! Open tabs of the project that wait for the user: an open question or a permission request.
int waitingTabs(const QString& projectId, const QList<Workspace::Tab>& tabs);
//! The card is outlined while one of its chats is open.
bool hasOpenTab(const QString& projectId, const QList<Workspace::Tab>& tabs);
QList<ChipSpec> chips(const RelayProject& project, int waiting);

//! The name a rename prompt sends; none when blank or unchanged.
std::optional<QString> renameTo(const QString& typed, const QString& current);
//! The typed new-project name with spaces and tabs trimmed.
QString newProjectName(const QString& typed);
//! The whole list's order with the dragged project moved next to the target; none when nothing
//! moves.
std::optional<QList<QString>> movedOrder(const QList<RelayProject>& projects, const QString& dragged,
                                         const QString& target, bool after);

} // namespace ProjectsListLogic

} // namespace zuvex
