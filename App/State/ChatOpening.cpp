/*
 * Judges from the workspace whether a chat opened, and picks the screen's next failure line,
 * knowing its own earlier refusals by their opening words.
 */
#include "App/State/ChatOpening.h"

#include "App/State/Workspace.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

const QString refusedLead = u"Разговор не открылся: "_s;

} // namespace

ChatOpening ChatOpening::of(const Workspace& workspace, const QString& chatId)
{
    // The tab is looked for first, so an error left in the workspace cannot turn an opened chat
    // into a refusal.
    if (workspace.tab(chatId))
        return {true, std::nullopt};
    if (const std::optional<QString>& reason = workspace.lastError())
        return {false, refusedLead + *reason};
    return {};
}

std::optional<QString> ChatOpening::next(const std::optional<QString>& shown) const
{
    if (refusal)
        return refusal;
    if (opened && shown && shown->startsWith(refusedLead))
        return std::nullopt;
    return shown;
}

} // namespace zuvex
