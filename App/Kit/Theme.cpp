/*
 * Derives the interface's colours and fonts from an appearance and one stored accent text. The
 * Color functions parse that text and darken it until it stands out enough against white;
 * Tokens::of joins the results with fixed colours per appearance; Theme looks up the accent and
 * the appearance at each call and hands out tokens, fonts and a palette. Nothing is cached here,
 * so a changed accent is seen at the next call. Accent text that does not read ends in a fallback
 * colour, not in an error.
 */
#include "App/Kit/Theme.h"

#include "App/Kit/Look.h"

#include "App/Platform/Preferences.h"

#include <QWidget>


#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace Color {

// After trimming "#" and spaces at both ends, the text must have exactly six characters, though
// not six hex digits: "12zz56" stops at the z and gives #000012, while "zz1234" gives nothing.
std::optional<QRgb> readHex(QStringView text)
{
    const auto trimmable = [](QChar c) { return c == u'#' || c == u' '; };
    qsizetype from = 0, to = text.size();
    while (from < to && trimmable(text[from]))
        ++from;
    while (to > from && trimmable(text[to - 1]))
        --to;
    const QStringView digits = text.sliced(from, to - from);
    if (digits.size() != 6)
        return std::nullopt;
    // Read the way a hexadecimal scanner does: leading white space, an optional 0x, then
    // digits up to the first other character.
    qsizetype i = 0;
    while (i < digits.size() && digits[i].isSpace())
        ++i;
    const auto hexValue = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    // The prefix is skipped only when a hex digit follows it, so "0x12AB" reads as #0012AB.
    // Otherwise the 0 counts as a digit and the x ends the number.
    if (i + 2 < digits.size() && digits[i] == u'0' && (digits[i + 1] == u'x' || digits[i + 1] == u'X')
        && hexValue(digits[i + 2]) >= 0)
        i += 2;
    quint32 value = 0;
    int read = 0;
    for (; i < digits.size(); ++i) {
        const int d = hexValue(digits[i]);
        if (d < 0)
            break;
        value = value * 16 + quint32(d);
        ++read;
    }
    // The value alone could not tell text without a digit from a real 000000.
    if (read == 0)
        return std::nullopt;
    return qRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor fromHex(QStringView text)
{
    if (const auto rgb = readHex(text))
        return QColor::fromRgb(*rgb);
    // The same bytes as defaultAccent, written out a second time; the two have to change together.
    return QColor::fromRgb(0xC9, 0xF2, 0x4D);
}

bool isLight(QStringView hex)
{
    const auto rgb = readHex(hex);
    if (!rgb)
        return true;
    // The weights add up to 1000, so the sum is a thousand times a brightness between 0 and 255.
    // For #C9F24D it is 60099 + 142054 + 8778 = 210931, a brightness of 210.9, which is light.
    const int sum = 299 * qRed(*rgb) + 587 * qGreen(*rgb) + 114 * qBlue(*rgb);
    return double(sum) / 1000.0 > 150.0;
}

Hsv hsvComponents(double red, double green, double blue)
{
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    const double delta = max - min;
    double hue = 0;
    if (delta > 0) {
        // std::fmod keeps the sign, so a red leaning towards blue comes out negative and is turned
        // round below: (1, 0, 0.5) gives -30 and then 330.
        if (max == red)
            hue = std::fmod((green - blue) / delta, 6.0) * 60.0;
        else if (max == green)
            hue = ((blue - red) / delta + 2.0) * 60.0;
        else
            hue = ((red - green) / delta + 4.0) * 60.0;
    }
    if (hue < 0)
        hue += 360.0;
    // Black would divide by zero, so its saturation is set to 0. A grey has a delta of 0 and keeps
    // hue 0.
    return {hue, max == 0 ? 0.0 : delta / max, max};
}

namespace {

// Undoes the sRGB transfer curve for one channel, because luminance has to be summed from linear
// light.
double linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QString hexText(double r, double g, double b)
{
    // Room for "#RRGGBB" and the terminating zero, which is enough as long as the channels stay
    // within 0...1.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", int(std::round(r * 255)),
                  int(std::round(g * 255)), int(std::round(b * 255)));
    return QString::fromLatin1(buffer);
}

} // namespace

// Raises the saturation by 12 percent, then lowers the value in steps of 0.02, down to about a
// fifth of the original, and returns the first shade that reaches the target contrast. Unreadable
// text and a colour that never gets there both give fallbackShade.
QString accentShade(QStringView hex, double contrast)
{
    const auto rgb = readHex(hex);
    if (!rgb)
        return QStringView(fallbackShade).toString();
    const Hsv hsv = hsvComponents(qRed(*rgb) / 255.0, qGreen(*rgb) / 255.0, qBlue(*rgb) / 255.0);
    const double s = std::min(hsv.saturation * 1.12, 1.0);
    // Yellows are handled apart: their hue drifts towards orange as they darken, and a target
    // under 4 is replaced by 2.4. Of the two targets used below, that eases 2.8 for fills but
    // leaves 4.5 for ink alone. The default accent has a hue of about 75 and so falls outside this
    // range.
    const bool yellow = hsv.hue >= 40 && hsv.hue <= 68;
    double target = contrast;
    if (yellow && target < 4)
        target = 2.4;
    double f = 1.0;
    do {
        // The drift grows with the darkening: f = 0.8 gives 6.8 degrees, and from about f = 0.59
        // downwards it stays at 14.
        const double shift = yellow ? std::min((1 - f) * 34, 14.0) : 0.0;
        const double h = std::fmod(hsv.hue - shift + 360, 360);
        const double V = hsv.value * f;
        const double C = s * V;
        // Subtracting twice the truncated h / 120 takes h / 60 modulo 2, so X rises and falls once
        // every 120 degrees: h = 90 gives 1.5 - 0 - 1 = 0.5, and X is half of C.
        const double X = C * (1 - std::abs(h / 60 - 2 * std::trunc(h / 120) - 1));
        const double m = V - C;
        double r, g, b;
        if (h < 60)
            r = C, g = X, b = 0;
        else if (h < 120)
            r = X, g = C, b = 0;
        else if (h < 180)
            r = 0, g = C, b = X;
        else if (h < 240)
            r = 0, g = X, b = C;
        else if (h < 300)
            r = X, g = 0, b = C;
        else
            r = C, g = 0, b = X;
        const double R = r + m, G = g + m, B = b + m;
        const double L = 0.2126 * linear(R) + 0.7152 * linear(G) + 0.0722 * linear(B);
        // The contrast ratio of white, whose luminance is 1, to this shade. A target of 4.5 is met
        // once L is at most about 0.183.
        if (1.05 / (L + 0.05) >= target)
            return hexText(R, G, B);
        f += -0.02;
    } while (f > 0.2);
    return QStringView(fallbackShade).toString();
}

QString accentHex(Appearance appearance, const QString& stored)
{
    // The dark appearance keeps the stored colour, since accentShade measures contrast against
    // white. Going through fromHex and name brings any readable spelling to upper-case #RRGGBB.
    if (appearance == Appearance::dark)
        return fromHex(stored).name(QColor::HexRgb).toUpper();
    return fromHex(accentShade(stored, 2.8)).name(QColor::HexRgb).toUpper();
}

QString accentInkHex(Appearance appearance, const QString& stored)
{
    if (appearance == Appearance::dark)
        return fromHex(stored).name(QColor::HexRgb).toUpper();
    // The default accent has a hand-picked ink; the comparison neither trims nor drops the "#".
    if (stored.toUpper() == QStringView(defaultAccent))
        return QStringView(fallbackShade).toString();
    return accentShade(stored, 4.5);
}

} // namespace Color

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

Tokens Tokens::of(Appearance appearance, const QString& storedAccent)
{
    const bool dark = appearance == Appearance::dark;
    Tokens t;
    t.appearance = appearance;
    t.storedAccent = storedAccent;
    // The platform colours this program chooses for Linux, per appearance.
    t.primary = dark ? QColor(0xEE, 0xEF, 0xF1) : QColor(0x1C, 0x1D, 0x1F);
    // Dim enough to rank below primary, never below 3:1 against a window, a field or a card.
    t.secondary = withOpacity(t.primary, dark ? 0.62 : 0.70);
    t.tertiary = withOpacity(t.primary, dark ? 0.48 : 0.55);
    t.window = dark ? QColor(0x1D, 0x1E, 0x21) : QColor(0xF4, 0xF4, 0xF6);
    t.base = dark ? QColor(0x16, 0x17, 0x19) : QColor(0xFF, 0xFF, 0xFF);
    const QColor red = dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xE5, 0x30, 0x26);
    const QColor green = dark ? QColor(0x32, 0xD7, 0x4B) : QColor(0x1E, 0xA4, 0x3A);
    const QColor blue = dark ? QColor(0x3D, 0x9B, 0xFF) : QColor(0x00, 0x6A, 0xE0);

    // These are see-through shades of primary, not fixed greys, so they adapt to the ground they
    // are painted on. Where an opaque colour is needed they must be blended first, as
    // Theme::palette does.
    t.faint = withOpacity(t.primary, 0.07);
    t.panel = withOpacity(t.primary, 0.07);
    t.surface = withOpacity(t.primary, 0.11);
    t.line = withOpacity(t.primary, 0.13);
    t.lineStrong = withOpacity(t.primary, 0.24);
    t.danger = withOpacity(red, 0.9);
    t.orange = dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xE0, 0x7B, 0x00);
    t.ok = green;
    t.link = blue;
    t.darkInk = QColor(11, 12, 14);
    t.pill = dark ? QColor::fromRgbF(0.36f, 0.36f, 0.36f) : QColor(Qt::white);
    // Both functions return text that reads, whatever was stored, so fromHex does not have to fall
    // back here.
    t.accent = Color::fromHex(Color::accentHex(appearance, storedAccent));
    t.accentInk = Color::fromHex(Color::accentInkHex(appearance, storedAccent));
    return t;
}

namespace {
// Null stands for the shared preferences. The pointer is not owned, so an object set here must
// stay alive until another or null is set.
Preferences* g_preferences = nullptr;
}

Preferences* Theme::preferences()
{
    return g_preferences ? g_preferences : Preferences::shared();
}

void Theme::setPreferences(Preferences* preferences)
{
    g_preferences = preferences;
}

QString Theme::storedAccent()
{
    return preferences()->stringValue(u"zuvex.accent"_s).value_or(QStringView(Color::defaultAccent).toString());
}

Tokens Theme::tokens()
{
    return Tokens::of(Look::current(), storedAccent());
}

void Theme::setTextColor(QWidget* widget, const QColor& color)
{
    QPalette p = widget->palette();
    // Setting a role without naming a group covers the disabled group too, so the widget's text no
    // longer dims by itself when it is disabled.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, color);
    widget->setPalette(p);
}

QFont Theme::font(double size, QFont::Weight weight)
{
    QFont f(u"Noto Sans"_s);
    // Sizes are device-independent pixels; Qt's points are 1/72 inch at 96 per inch.
    f.setPointSizeF(size * 0.75);
    f.setWeight(weight);
    return f;
}

QFont Theme::monospace(double size, QFont::Weight weight)
{
    QFont f(u"DejaVu Sans Mono"_s);
    // If the named font is missing, the hint steers Qt towards another fixed-width one.
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(size * 0.75);
    f.setWeight(weight);
    return f;
}

QFont Theme::mono()
{
    return monospace(calloutSize);
}

QFont Theme::monoSmall()
{
    return monospace(captionSize);
}

QPalette Theme::palette(Appearance appearance, const QString& storedAccent)
{
    const Tokens t = Tokens::of(appearance, storedAccent);
    const bool dark = appearance == Appearance::dark;
    // Blends a see-through colour over a ground and returns an opaque result: white at alpha 0.11
    // over black gives 0.11 per channel. The alpha of `under` is ignored, so the ground must be
    // opaque, as window and base are.
    const auto over = [](QColor under, QColor top) {
        const double a = top.alphaF();
        return QColor::fromRgbF(float(under.redF() * (1 - a) + top.redF() * a),
                                float(under.greenF() * (1 - a) + top.greenF() * a),
                                float(under.blueF() * (1 - a) + top.blueF() * a));
    };
    QPalette p;
    const QColor button = over(t.window, t.surface);
    const QColor text = QColor::fromRgb(t.primary.rgb());
    p.setColor(QPalette::Window, t.window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, t.base);
    p.setColor(QPalette::AlternateBase, over(t.base, t.faint));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, t.danger);
    p.setColor(QPalette::ToolTipBase, dark ? QColor(0x2A, 0x2B, 0x2F) : QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, over(t.base, t.tertiary));
    p.setColor(QPalette::Light, over(t.window, withOpacity(t.primary, 0.2)));
    p.setColor(QPalette::Midlight, over(t.window, t.lineStrong));
    p.setColor(QPalette::Mid, over(t.window, t.line));
    p.setColor(QPalette::Dark, over(t.window, withOpacity(t.primary, 0.3)));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 110));
    // The accent ink is the tint of standard controls: selections, checks, focus and links.
    p.setColor(QPalette::Highlight, t.accentInk);
    // The tint may be light or dark, so the text on it goes by brightness: the default accent gets
    // the dark ink in the dark appearance (210.9), while its light-appearance ink #5F7C0C gets
    // white (102.6).
    p.setColor(QPalette::HighlightedText,
               Color::isLight(t.accentInk.name()) ? t.darkInk : QColor(Qt::white));
    p.setColor(QPalette::Link, t.link);
    p.setColor(QPalette::LinkVisited, t.link);
    // This has to come after the calls above for the same roles, which set all groups and would
    // overwrite the disabled colour.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, over(t.window, t.tertiary));
    return p;
}

} // namespace zuvex
