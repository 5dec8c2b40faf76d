#pragma once

#include "ZuvexCore/Cabinet/InboxEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace zuvex {

//! What the file exchange section decides, apart from drawing.
namespace FilesLogic {

struct Crumb
{
    QString title;
    QString target;
    bool current = false; //!< the folder shown: drawn emphasised and not clickable

    bool operator==(const Crumb&) const = default;
};
//! "Файлы" for the root, then one item per non-empty component; nothing at the root itself.
QList<Crumb> breadcrumb(const QString& path);

//! "папка" for a folder; for a file its size and date texts, each left out when empty, joined by " · ".
QString subtitle(const InboxEntry& entry, const QDateTime& now = QDateTime::currentDateTime());

//! The text of a Markdown document (by the lower-cased name) whose bytes are valid UTF-8.
std::optional<QString> markdownText(const QString& name, const QByteArray& bytes);

//! The name a console's file may take on this machine: its last path component; none for an
//! empty one, "." or "..", or one holding a NUL, so that no answer can point outside a folder.
std::optional<QString> localName(const QString& name);

//! The line of the drop overlay for the folder shown.
QString dropText(const QString& path);

//! Whether handing a file to the desktop could run it: its type (by content and name) is one
//! of the programs, scripts, launchers or installers, or it has an executable bit.
bool mayRun(const QString& localPath);

//! The per-user folder of preview copies, created owner-only (0700); none when it cannot be
//! made so (it exists as something else, or belongs to another user).
std::optional<QString> previewFolder();

//! Writes `bytes` whole (through a temporary file, then renamed over) to `path`, readable only
//! by the owner when asked; the error text on failure.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes, bool ownerOnly);

} // namespace FilesLogic

} // namespace zuvex
