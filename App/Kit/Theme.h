#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <optional>

class QWidget;

namespace zuvex {

class Preferences;

//! Light or dark: which of the two values of an appearance-dependent token is drawn.
enum class Appearance { light, dark };

//! Colours from #RRGGBB text and the shading of the accent for the light appearance.
namespace Color {

inline constexpr char16_t defaultAccent[] = u"#C9F24D";
//! What an unreadable accent gives in the light appearance, and a failed shading.
inline constexpr char16_t fallbackShade[] = u"#5F7C0C";

//! The three bytes of #RRGGBB text; absent when the text does not read.
std::optional<QRgb> readHex(QStringView text);
//! The colour of the text, or the default accent when it does not read; opaque.
QColor fromHex(QStringView text);
//! Weighted brightness above 150; unreadable text counts as light.
bool isLight(QStringView hex);

struct Hsv
{
    double hue = 0;
    double saturation = 0;
    double value = 0;
};
//! Components in 0...1 to hue in degrees [0, 360), saturation and value.
Hsv hsvComponents(double red, double green, double blue);

//! A darker, more saturated variant whose contrast against white reaches `contrast`, as
//! upper-case #RRGGBB.
QString accentShade(QStringView hex, double contrast);

//! The accent for fills and borders, as hex, for a stored accent text.
QString accentHex(Appearance appearance, const QString& stored);
//! The accent for text, strokes and tint, as hex, for a stored accent text.
QString accentInkHex(Appearance appearance, const QString& stored);

} // namespace Color

//! The palette of one appearance under one stored accent: every colour a screen draws with.
struct Tokens
{
    Appearance appearance = Appearance::dark;
    //! The accent text as stored (or the default), for the pieces that use it raw.
    QString storedAccent;

    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor window;
    QColor base;

    QColor faint;
    QColor panel;
    QColor surface;
    QColor line;
    QColor lineStrong;
    QColor danger;
    //! The platform orange of warnings.
    QColor orange;
    QColor ok;
    QColor link;
    QColor darkInk;
    QColor pill;
    QColor accent;
    QColor accentInk;

    static Tokens of(Appearance appearance, const QString& storedAccent);
};

//! Where screens read the look: the accent from the preferences at every use, the appearance
//! from the look (Look::current), never from a widget's palette.
class Theme final
{
public:
    Theme() = delete;

    //! The preferences the accent is read from (the shared ones unless set, e.g. by a test).
    static Preferences* preferences();
    static void setPreferences(Preferences* preferences);

    //! "zuvex.accent", or the default when absent.
    static QString storedAccent();
    //! The tokens of the look's appearance under the stored accent.
    static Tokens tokens();

    //! The interface font at a size in device-independent pixels (the Parts' points).
    static QFont font(double size, QFont::Weight weight = QFont::Normal);
    static QFont monospace(double size, QFont::Weight weight = QFont::Normal);
    //! Text styles of the Parts.
    static constexpr double bodySize = 13;
    static constexpr double calloutSize = 12;
    static constexpr double captionSize = 10;
    static constexpr double caption2Size = 10;
    //! Font.mono and Font.monoSmall.
    static QFont mono();
    static QFont monoSmall();

    //! Gives `widget` a text colour of its own in every role text is drawn with (a label under
    //! a Base background draws with Text, a button with ButtonText); the rest stays inherited.
    static void setTextColor(QWidget* widget, const QColor& color);

    //! The window palette of an appearance, tinted with the accent.
    static QPalette palette(Appearance appearance, const QString& storedAccent);
};

//! A colour at a share of its own opacity.
QColor withOpacity(QColor color, double opacity);

} // namespace zuvex
