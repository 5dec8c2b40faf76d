/*
 * Pure functions that turn cached folders, chats and tasks into what the project page shows. They
 * keep no state and work from the ids "tasks", "agents", "reports", "service" and "archive", which
 * must match those in builtinFolders().
 */
#include "App/Projects/ProjectHomeLogic.h"

using namespace Qt::StringLiterals;

namespace zuvex::ProjectHomeLogic {

QList<ChatFolder> builtinFolders()
{
    return {{u"tasks"_s, u"Задачи в работе"_s, true},
            {u"agents"_s, u"Рабочие агенты"_s, true},
            {u"reports"_s, u"Отчёты"_s, true},
            {u"service"_s, u"Служебные чаты"_s, true},
            {u"archive"_s, u"Архив"_s, true}};
}

QList<ChatFolder> shownFolders(const QString& projectId, const QMap<QString, QList<ChatFolder>>& folders)
{
    const auto found = folders.constFind(projectId);
    return found == folders.cend() ? builtinFolders() : *found;
}

QString symbol(const QString& folderId)
{
    if (folderId == "tasks"_L1)
        return u"flag"_s;
    if (folderId == "reports"_L1)
        return u"doc.text"_s;
    if (folderId == "service"_L1)
        return u"gearshape"_s;
    if (folderId == "archive"_L1)
        return u"archivebox"_s;
    // "agents" and folders with other ids share this symbol, though hint() does tell "agents"
    // apart.
    return u"folder"_s;
}

std::optional<Hint> hint(const QString& folderId)
{
    if (folderId == "tasks"_L1)
        return Hint::tasks;
    if (folderId == "service"_L1)
        return Hint::service;
    if (folderId == "reports"_L1)
        return Hint::reports;
    if (folderId == "agents"_L1)
        return Hint::agents;
    return std::nullopt;
}

qint64 count(const QString& folderId, const QString& projectId, const QMap<QString, QList<ChatSummary>>& chats,
             const QMap<QString, QList<ProjectTask>>& tasks)
{
    // This count comes from the task list, so chats filed under "tasks" do not add to it.
    if (folderId == "tasks"_L1)
        return tasks.value(projectId).size();
    qint64 n = 0;
    // Of three chats with folders none, "agents" and "archive", "agents" counts 2 and "archive" 1.
    for (const ChatSummary& chat : chats.value(projectId))
        if (chat.folder.value_or(u"agents"_s) == folderId)
            ++n;
    return n;
}

// Spaces are trimmed before comparing, so " A " typed over "A" counts as unchanged.
std::optional<QString> renameTo(const QString& typed, const QString& current)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t == current)
        return std::nullopt;
    return t;
}

} // namespace zuvex::ProjectHomeLogic
