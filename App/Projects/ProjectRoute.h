#pragma once

#include <QHash>
#include <QKeySequence>
#include <QMetaType>
#include <QString>

#include <functional>

namespace zuvex {

//! A page of the sidebar's navigation stack.
struct ProjectRoute
{
    enum class Kind { project, folder, docs, explorer };

    Kind kind = Kind::project;
    QString projectId;
    QString folderId; //!< only for `folder`

    static ProjectRoute project(QString id) { return {Kind::project, std::move(id), {}}; }
    static ProjectRoute folder(QString project, QString folder)
    {
        return {Kind::folder, std::move(project), std::move(folder)};
    }
    static ProjectRoute docs(QString id) { return {Kind::docs, std::move(id), {}}; }
    static ProjectRoute explorer(QString id) { return {Kind::explorer, std::move(id), {}}; }

    bool operator==(const ProjectRoute&) const = default;
};

inline size_t qHash(const ProjectRoute& route, size_t seed = 0)
{
    return qHashMulti(seed, int(route.kind), route.projectId, route.folderId);
}

//! What a navigator screen runs with a chat's id after opening it as a tab; by default nothing.
struct ChatOpenedAction
{
    std::function<void(const QString& chatId)> run = [](const QString&) {};
};

//! The sidebar pages' own refresh key. F5 alone: under GNOME the desktop's refresh key is Ctrl+R
//! too, which the menu's "Обновить" owns, and a key with two owners fires neither.
inline QKeySequence pageRefreshKey()
{
    return QKeySequence(Qt::Key_F5);
}

} // namespace zuvex

Q_DECLARE_METATYPE(zuvex::ProjectRoute)
