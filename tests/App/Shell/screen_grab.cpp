// Grabs the X screen, or a rectangle of it, into a PNG, and prints how much of the rectangle is
// ink: the share of its pixels that stand apart from its most common colour.

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

#include <cstdlib>

// Exits with 2 for a wrong argument count, 1 when there is no screen or the grab or save fails,
// and 0 once the ink figure is printed.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 2 && args.size() != 6) {
        err << "usage: screen_grab OUT.png [X Y WIDTH HEIGHT]\n";
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        err << "screen_grab: no screen\n";
        return 1;
    }
    // RGB32 holds a pixel as one 32-bit QRgb, which the scan line casts below depend on.
    QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (args.size() == 6)
        shot = shot.copy(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    if (shot.isNull() || !shot.save(args[1])) {
        err << "screen_grab: cannot grab or save\n";
        return 1;
    }
    QHash<QRgb, qsizetype> counts;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            ++counts[line[x]];
    }
    QRgb common = 0;
    // Starts below zero so that the first colour looked at wins; on a tie the one met first in the
    // hash's order stays.
    qsizetype most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    qsizetype ink = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            const int distance = std::abs(qRed(line[x]) - qRed(common)) + std::abs(qGreen(line[x]) - qGreen(common)) +
                                 std::abs(qBlue(line[x]) - qBlue(common));
            // The distance runs from 0 to 765. A pixel 20 off in each channel sums to 60 and is
            // still background; 21, 20 and 20 make 61, which is ink.
            if (distance > 60)
                ++ink;
        }
    }
    const qsizetype all = qsizetype(shot.width()) * shot.height();
    // The zero check keeps the division defined; 30 ink pixels out of 1200 print 25.
    QTextStream(stdout) << "ink: " << (all ? double(ink) * 1000 / double(all) : 0.0) << " per mille\n";
    return 0;
}
