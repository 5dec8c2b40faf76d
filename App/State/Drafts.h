#pragma once

#include <QString>

#include <optional>

namespace zuvex {

class Preferences;

//! The unsent text of a chat, kept under "zuvex.draft." + its session id.
std::optional<QString> loadDraft(const Preferences& preferences, const QString& sessionId);

//! Stores the text as given, or removes the draft when the text is only whitespace.
void saveDraft(Preferences& preferences, const QString& text, const QString& sessionId);

} // namespace zuvex
