#include "App/Session/FeedLook.h"

#include <QFontDatabase>

namespace zuvex {

namespace {

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// #RRGGBB with leading and trailing '#' and blanks trimmed; absent when it does not read.
std::optional<QRgb> readHex(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u'#' || text[begin] == u' '))
        ++begin;
    while (end > begin && (text[end - 1] == u'#' || text[end - 1] == u' '))
        --end;
    if (end - begin != 6)
        return std::nullopt;
    bool ok = false;
    QStringView digits = QStringView(text).sliced(begin, 6);
    qsizetype valid = 0;
    while (valid < digits.size() && (digits[valid].isDigit() || QStringLiteral("abcdefABCDEF").contains(digits[valid])))
        ++valid;
    const uint value = digits.first(valid).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QRgb(value);
}

} // namespace

FeedLook FeedLook::of(const QPalette& palette, const QString& storedAccent)
{
    FeedLook look;
    look.storedAccent = storedAccent;
    look.base = palette.color(QPalette::Base);
    look.dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    look.primary = palette.color(QPalette::Text);
    look.secondary = faded(look.primary, 0.62);
    look.tertiary = faded(look.primary, 0.42);
    look.faint = faded(look.primary, 0.07);
    look.surface = faded(look.primary, 0.11);
    look.line = faded(look.primary, 0.13);
    look.danger = faded(look.dark ? QColor(255, 69, 58) : QColor(255, 59, 48), 0.9);
    look.ok = look.dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    look.orange = look.dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    look.link = look.dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    look.darkInk = QColor(11, 12, 14);
    look.accent = look.bubbleFill();
    look.accentInk = look.dark ? look.accent : QColor(0x5F, 0x7C, 0x0C);
    look.highlight = palette.color(QPalette::Highlight);
    return look;
}

QFont FeedLook::font(double size, QFont::Weight weight) const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(std::max(1.0, size * 72.0 / 96.0));
    font.setWeight(weight);
    return font;
}

QFont FeedLook::monospace(double size, QFont::Weight weight) const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(std::max(1.0, size * 72.0 / 96.0));
    font.setWeight(weight);
    return font;
}

QColor FeedLook::bubbleFill() const
{
    const std::optional<QRgb> rgb = readHex(storedAccent);
    return rgb ? QColor(*rgb) : QColor(0xC9, 0xF2, 0x4D);
}

QColor FeedLook::bubbleInk() const
{
    const std::optional<QRgb> rgb = readHex(storedAccent);
    if (!rgb)
        return darkInk;
    const double brightness = (299.0 * qRed(*rgb) + 587.0 * qGreen(*rgb) + 114.0 * qBlue(*rgb)) / 1000.0;
    return brightness > 150 ? darkInk : QColor(Qt::white);
}

} // namespace zuvex
