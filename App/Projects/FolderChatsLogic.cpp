/*
 * Works out what the folder page shows and sends from the cached folders, chats and tabs. The
 * functions keep no state of their own.
 */
#include "App/Projects/FolderChatsLogic.h"

#include "ZuvexCore/Live/SessionController.h"

using namespace Qt::StringLiterals;

namespace zuvex::FolderChatsLogic {

QString pageTitle(const QString& folderId, const QList<ChatFolder>& folders)
{
    for (const ChatFolder& f : folders)
        if (f.id == folderId)
            return f.name;
    return u"Папка"_s;
}

QList<ChatSummary> chatsOf(const QString& folderId, const QList<ChatSummary>& chats)
{
    QList<ChatSummary> out;
    for (const ChatSummary& chat : chats)
        if (chat.folder.value_or(Workspace::defaultFolder) == folderId)
            out.append(chat);
    return out;
}

QList<ChatFolder> moveTargets(const ChatSummary& chat, const QList<ChatFolder>& folders)
{
    QList<ChatFolder> out;
    // With folders agents, tasks and archive, a chat filed in agents is offered archive alone.
    for (const ChatFolder& f : folders)
        if (f.id != "tasks"_L1 && (!chat.folder || f.id != *chat.folder))
            out.append(f);
    return out;
}

ArchiveItem archiveItem(const ChatSummary& chat)
{
    // A chat without a folder compares unequal, so it is offered archiving.
    if (chat.folder == u"archive"_s)
        return {u"Вернуть из архива"_s, u"agents"_s};
    return {u"Архивировать"_s, u"archive"_s};
}

CardFace cardFace(const ChatSummary& chat, const Workspace::Tab* tab)
{
    // An open tab without a controller shows as idle, whatever state was saved.
    if (tab)
        return {tab->title, tab->controller ? tab->controller->state() : SessionState::idle, true};
    return {chat.title.value_or(u"Без названия"_s), chat.state.value_or(SessionState::idle), false};
}

std::optional<QString> renameTo(const QString& typed, const std::optional<QString>& title)
{
    // Trimming comes before both tests: "  Plan " against the title "Plan" sends nothing, while
    // "Plan 2 " sends "Plan 2".
    const QString t = typed.trimmed();
    if (t.isEmpty() || (title && *title == t))
        return std::nullopt;
    return t;
}

} // namespace zuvex::FolderChatsLogic
