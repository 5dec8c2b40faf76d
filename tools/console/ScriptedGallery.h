#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

namespace zuvex::console {

class TestConsole;

//! The console's image studio, published pages and chat search as data the routes serve:
//! series with their shot files, pages, and the chat texts a search looks through.
class ScriptedGallery
{
public:
    struct ChatText
    {
        QString project;
        QString chat;
        QString title; //!< empty: the hit carries no title
        QString text;
    };

    //! Adds GET /api/studio ({"series": [...]}), GET /api/studio/file?path= (the file's bytes; an
    //! unknown path 404 "not_found"), GET /api/old/pages ({"pages": [...]}) and
    //! GET /api/old/search?q= ({"results": [...]}: the chats whose title or text holds the query,
    //! case ignored, with the passage around the first match as the snippet).
    static std::shared_ptr<ScriptedGallery> install(TestConsole& console);

    //! A picture of `size` in the given format ("PNG", "JPEG"): a gradient from `hue` with shapes
    //! that differ by `seed`, so that shots can be told apart.
    static QByteArray picture(QSize size, QColor hue, int seed, const char* format = "PNG");
    //! The first bytes of a HEIC file, which Qt cannot decode here.
    static QByteArray heicBytes();

    //! Adds a series whose shots are `count` pictures under "studio/<name>/", the last of them the
    //! contact sheet; returns the series as listed.
    void addSeries(const QString& name, const QString& prompt, int count, double updatedAt, QColor hue,
                   QSize size = QSize(1024, 768));
    //! The demo fixture's series (one with a HEIC shot, one without shots), pages and chats.
    void loadDemo();

    QJsonArray series;
    QHash<QString, QByteArray> files;
    QJsonArray pages;
    QList<ChatText> chats;
};

} // namespace zuvex::console
