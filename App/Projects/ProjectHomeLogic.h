#pragma once

#include "App/Kit/Hint.h"
#include "ZuvexCore/Cabinet/ChatFolder.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace zuvex {

//! What the project page shows for its folders.
namespace ProjectHomeLogic {

//! The folders shown until the console's list is loaded.
QList<ChatFolder> builtinFolders();
//! The cached folders of the project, even an empty list, else the built-in ones.
QList<ChatFolder> shownFolders(const QString& projectId, const QMap<QString, QList<ChatFolder>>& folders);
//! A symbol name (for symbolGlyph).
QString symbol(const QString& folderId);
std::optional<Hint> hint(const QString& folderId);
//! Open tasks for "tasks", else the cached chats filed in the folder (no folder counts as
//! "agents"); 0 before anything is loaded.
qint64 count(const QString& folderId, const QString& projectId, const QMap<QString, QList<ChatSummary>>& chats,
             const QMap<QString, QList<ProjectTask>>& tasks);
//! The name a folder rename sends; none when blank or unchanged.
std::optional<QString> renameTo(const QString& typed, const QString& current);

} // namespace ProjectHomeLogic

} // namespace zuvex
