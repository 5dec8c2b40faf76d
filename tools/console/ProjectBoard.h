#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include "tools/console/ScriptedChat.h"

#include <functional>
#include <memory>

namespace zuvex::console {

class TestConsole;

//! The console's projects as something the routes change: the project list with its order and
//! archive flags, each project's chat folders, saved chats and tasks, and its documents with
//! the memory document. Every change answers as the console does: the project calls with the
//! whole new list, the others with {"ok":true}; an unknown id gets 404, a malformed body 400.
class ProjectBoard
{
public:
    struct Project
    {
        QJsonObject project;
        QJsonArray folders;
        QJsonArray chats;
        QJsonArray tasks;
        QJsonArray docs;
        QMap<QString, QString> texts; //!< document texts by rel
        std::optional<QString> memory;
    };

    //! The five folders every project starts with.
    static QJsonArray builtinFolders();
    static QJsonObject projectJson(const QString& id, const QString& name, bool archived = false);

    //! Adds the routes of projects, folders, chats, tasks and documents; they replace the fixed
    //! project list of ScriptedChat when installed after it.
    static std::shared_ptr<ProjectBoard> install(TestConsole& console);
    //! The demo's projects with their folders, chats, tasks and documents, from the demo fixture;
    //! the chats' histories are for DemoConsole to load.
    void loadDemo();
    //! Every text a screen shows (names, titles, previews, paths, summaries, notes, document
    //! texts) passed through `with`: a console that sends markup, say. Ids and states stay.
    void replaceTexts(const std::function<QString(const QString&)>& with);

    QList<Project> projects;
    int created = 0;
    //! Set: every chat the board opens or creates joins these, so that the chat routes serve it.
    std::shared_ptr<ScriptedChat::Chats> chats;

    Project* find(const QString& id);
    QJsonArray projectList() const;
    //! A saved chat's answer to being opened: the chat as a live session, with the model, depth
    //! and permission mode the chat names.
    QJsonObject sessionOf(const QString& projectId, const QJsonObject& chat) const;
    //! sessionOf, and with `chats` set the chat joins them (once) and answers as they hold it.
    QJsonObject openSession(const QString& projectId, const QJsonObject& chat);

private:
    TestConsole* m_console = nullptr;
};

} // namespace zuvex::console
