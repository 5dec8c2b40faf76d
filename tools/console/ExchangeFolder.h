#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

namespace zuvex::console {

class TestConsole;

//! The exchange folder shared with the agent as something the routes change: folders and files
//! by their path from the root ("" is the root itself).
class ExchangeFolder
{
public:
    struct Item
    {
        bool dir = false;
        QByteArray bytes;
        double updatedAt = 0;
    };

    //! GET /api/inbox?path= (the direct entries of a folder, folders first, then by name),
    //! GET /api/inbox/file?path=, POST /api/inbox/folder {"path","name"}, DELETE /api/inbox?path=
    //! (a folder with all inside it), POST /api/inbox/file?name=&path= with the raw bytes.
    //! A missing folder or file answers 404 "not_found"; a path that leaves the folder (absolute,
    //! or with an empty, "." or ".." segment) or a name with a "/" answers 400 "bad_path"; a name
    //! already taken by a folder answers 409 "exists".
    static std::shared_ptr<ExchangeFolder> install(TestConsole& console);

    //! Adds a file, with the folders on its way.
    void addFile(const QString& path, const QByteArray& bytes, double updatedAt = 0);
    void addFolder(const QString& path);
    //! The demo fixture's folders and files.
    void loadDemo();

    QMap<QString, Item> items;
};

} // namespace zuvex::console
