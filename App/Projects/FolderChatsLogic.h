#pragma once

#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/ChatFolder.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! What the folder page decides, apart from drawing.
namespace FolderChatsLogic {

//! The folder's name, or "Папка" when it is not among the cached folders.
QString pageTitle(const QString& folderId, const QList<ChatFolder>& folders);
//! The cached chats filed in the folder, in cache order; a chat without a folder is in "agents".
QList<ChatSummary> chatsOf(const QString& folderId, const QList<ChatSummary>& chats);
//! The folders a chat can be moved to: all but "tasks" and its own.
QList<ChatFolder> moveTargets(const ChatSummary& chat, const QList<ChatFolder>& folders);

struct ArchiveItem
{
    QString text;
    QString folder;
};
//! "Вернуть из архива" to "agents" for an archived chat, else "Архивировать" to "archive".
ArchiveItem archiveItem(const ChatSummary& chat);

struct CardFace
{
    QString title;
    SessionState state = SessionState::idle;
    bool open = false;
};
//! An open chat shows its tab's title and live state; a closed one its saved title and state.
CardFace cardFace(const ChatSummary& chat, const Workspace::Tab* tab);

//! The title a rename sends; none when blank or equal to the chat's title.
std::optional<QString> renameTo(const QString& typed, const std::optional<QString>& title);

} // namespace FolderChatsLogic

} // namespace zuvex
