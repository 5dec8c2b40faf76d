/*
 * Stores each chat's unsent text in the preferences, one entry per session id; reading and saving
 * build the key through one helper, so they agree.
 */
#include "App/State/Drafts.h"

#include "App/Platform/Preferences.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

QString draftKey(const QString& sessionId)
{
    return u"zuvex.draft."_s + sessionId;
}

} // namespace

std::optional<QString> loadDraft(const Preferences& preferences, const QString& sessionId)
{
    return preferences.stringValue(draftKey(sessionId));
}

void saveDraft(Preferences& preferences, const QString& text, const QString& sessionId)
{
    // Only the test is trimmed: "  hi " is stored with its spaces, while "   " removes the entry.
    if (text.trimmed().isEmpty())
        preferences.remove(draftKey(sessionId));
    else
        preferences.setString(draftKey(sessionId), text);
}

} // namespace zuvex
