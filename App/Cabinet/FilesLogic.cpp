/*
 * Holds the file section's decisions on names, texts, file types and disk writes as free functions
 * that keep no state between calls. Failure is told through the returned optional, with one
 * reversal to watch: writeFile() returns nothing on success and the error text on failure.
 */
#include "App/Cabinet/FilesLogic.h"

#include "App/Kit/SizeDateText.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zuvex::FilesLogic {

QList<Crumb> breadcrumb(const QString& path)
{
    if (path.isEmpty())
        return {};
    QList<Crumb> out{{u"Файлы"_s, QString(), false}};
    QString target;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        // Targets grow step by step: "a/b" yields "a" and then "a/b", so each crumb leads to its
        // own level.
        target = target.isEmpty() ? part : target + u'/' + part;
        out.append({part, target, false});
    }
    // The last crumb's target equals the path and is marked current; the root crumb's empty target
    // cannot match here, as an empty path has returned already.
    for (Crumb& crumb : out)
        crumb.current = crumb.target == path;
    return out;
}

QString subtitle(const InboxEntry& entry, const QDateTime& now)
{
    if (entry.isDir)
        return u"папка"_s;
    QStringList parts;
    for (const QString& part : {byteSizeText(entry.size), shortDateText(entry.updatedAt, now)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(u" · "_s);
}

std::optional<QString> markdownText(const QString& name, const QByteArray& bytes)
{
    const QString lower = name.toLower();
    // The name is tested first, so other files' bytes are not decoded at all.
    if (!lower.endsWith(".md"_L1) && !lower.endsWith(".markdown"_L1) && !lower.endsWith(".mdx"_L1))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> localName(const QString& name)
{
    // "docs/a.txt" becomes "a.txt", while "docs/" leaves an empty part and is refused.
    const QString last = name.section(u'/', -1);
    if (last.isEmpty() || last == "."_L1 || last == ".."_L1 || last.contains(QChar(0)))
        return std::nullopt;
    return last;
}

QString dropText(const QString& path)
{
    return u"Отпустите — файл уйдёт в «"_s + (path.isEmpty() ? u"Файлы"_s : path) + u"»"_s;
}

bool mayRun(const QString& localPath)
{
    const QFileInfo info(localPath);
    // The permission bit is asked first, as it spares looking into the file's contents.
    if (info.isExecutable())
        return true;
    static const QStringList programs{
        u"application/x-executable"_s,     u"application/x-sharedlib"_s,
        u"application/x-pie-executable"_s, u"application/x-shellscript"_s,
        u"application/x-desktop"_s,        u"application/x-ms-dos-executable"_s,
        u"application/x-msdownload"_s,     u"application/vnd.microsoft.portable-executable"_s,
        u"application/x-msi"_s,            u"application/x-bat"_s,
        u"application/x-java-archive"_s,   u"application/vnd.appimage"_s,
        u"application/x-iso9660-appimage"_s, u"application/x-deb"_s,
        u"application/vnd.debian.binary-package"_s, u"application/x-rpm"_s,
        u"application/vnd.flatpak.ref"_s,
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const QString& program : programs)
        if (type.inherits(program))
            return true;
    return false;
}

std::optional<QString> previewFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return std::nullopt;
    const QString folder = base + u"/Zuvex-preview"_s;
    // mkdir() below makes a single level, so the cache folder has to exist before it.
    QDir().mkpath(base);
    // mkdir with the mode itself, so the folder is never open to others even for a moment.
    const QByteArray native = QFile::encodeName(folder);
    ::mkdir(native.constData(), 0700);
    struct stat st {};
    // mkdir()'s result is not looked at, since the folder often exists already; this check decides
    // instead. lstat() does not follow a symbolic link, so a link fails the directory test even
    // when it points to a folder.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return std::nullopt;
    // A folder that was there before may have a wider mode; mkdir() leaves it alone, so it is
    // narrowed here.
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return std::nullopt;
    return folder;
}

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    QSaveFile file(path);
    const QString failed = u"Не удалось записать файл «"_s + QFileInfo(path).fileName() + u"»."_s;
    if (!file.open(QIODevice::WriteOnly))
        return failed;
    // Set before the first byte is written, so the contents do not lie under wider permissions
    // meanwhile.
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // After a short write commit() is not reached; QSaveFile then drops its temporary file and an
    // existing target keeps its old contents.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed;
    return std::nullopt;
}

} // namespace zuvex::FilesLogic
