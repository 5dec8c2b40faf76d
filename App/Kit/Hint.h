#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zuvex {

//! The fixed help topics; each raw value is the case's name.
enum class Hint {
    usage,
    inbox,
    model,
    mode,
    archive,
    memory,
    docs,
    tasks,
    service,
    chatFolders,
    reports,
    agents,
    context,
    explorer,
    tabs,
    twoFactor,
    devices,
    quietHours,
    connection,
};

inline constexpr int hintCount = 19;

QString hintRawValue(Hint hint);
//! The case whose name equals `raw` exactly; nothing for any other text.
std::optional<Hint> hintFromRawValue(QStringView raw);
QString hintTitle(Hint hint);
//! Inline Markdown: bold spans and code spans.
QString hintText(Hint hint);

} // namespace zuvex
