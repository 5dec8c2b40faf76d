/*
 * Picks an icon name for a folder entry from the entry's type and the ending of its name, never
 * from the file's contents.
 */
#include "App/Cabinet/FileSymbol.h"

#include <QStringList>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace zuvex {

QString fileSymbol(const InboxEntry& entry)
{
    if (entry.isDir)
        return u"folder"_s;
    // Cutting the path first keeps a dot in a folder name from counting as an extension.
    const QString name = entry.name.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.tar.GZ" gives "gz", while "README" and "a." give an empty text and end at "doc". The
    // table's entries must be lower case to match.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    static const std::array<std::pair<QStringList, QString>, 7> kinds{{
        {{u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"heic"_s, u"svg"_s}, u"photo"_s},
        {{u"pdf"_s}, u"doc.richtext"_s},
        {{u"md"_s, u"markdown"_s, u"txt"_s}, u"doc.text"_s},
        {{u"csv"_s, u"xlsx"_s, u"xls"_s, u"numbers"_s}, u"tablecells"_s},
        {{u"zip"_s, u"tar"_s, u"gz"_s, u"rar"_s, u"7z"_s}, u"archivebox"_s},
        {{u"mp4"_s, u"mov"_s, u"webm"_s}, u"film"_s},
        {{u"mp3"_s, u"m4a"_s, u"wav"_s, u"ogg"_s}, u"waveform"_s},
    }};
    if (!extension.isEmpty())
        for (const auto& [extensions, symbol] : kinds)
            if (extensions.contains(extension))
                return symbol;
    return u"doc"_s;
}

} // namespace zuvex
