#pragma once

// Screenshots for review: a PNG of a widget when ZUVEX_SHOTS names a folder, nothing otherwise.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace zuvex::test {

//! Writes <ZUVEX_SHOTS>/<name>.png of what `widget` draws; returns whether a file was written.
inline bool saveShot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZUVEX_SHOTS");
    if (folder.isEmpty() || !widget)
        return false;
    QDir().mkpath(folder);
    return widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace zuvex::test
