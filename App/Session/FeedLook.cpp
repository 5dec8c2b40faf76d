/*
 * Resolves the colours, fonts and text sizes that feed rows are painted with into one FeedLook
 * value. `stored` reads the accent and text scale and builds on `of`, which fills in the colours.
 */
#include "App/Session/FeedLook.h"

#include "App/Kit/Look.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"

using namespace Qt::StringLiterals;

namespace zuvex {

FeedLook FeedLook::of(const QPalette& palette, const QString& storedAccent)
{
    // The appearance is taken from Look::current(); the palette supplies just the base and
    // highlight colours.
    const Tokens t = Tokens::of(Look::current(), storedAccent);
    FeedLook look;
    look.storedAccent = storedAccent;
    look.tokens = t;
    look.dark = t.appearance == Appearance::dark;
    look.base = palette.color(QPalette::Base);
    look.primary = t.primary;
    look.secondary = t.secondary;
    look.tertiary = t.tertiary;
    look.faint = t.faint;
    look.surface = t.surface;
    look.line = t.line;
    look.lineStrong = t.lineStrong;
    look.danger = t.danger;
    look.ok = t.ok;
    // The platform orange of a stopped sub-agent has no token of its own.
    look.orange = look.dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xE0, 0x7B, 0x00);
    look.link = t.link;
    look.darkInk = t.darkInk;
    look.accent = t.accent;
    look.accentInk = t.accentInk;
    look.highlight = palette.color(QPalette::Highlight);
    return look;
}

// Null preferences give the default accent and an empty text scale. `of` leaves sizes and owner at
// their defaults, so they are set after it.
FeedLook FeedLook::stored(const QPalette& palette, const Preferences* preferences, const QString& owner)
{
    FeedLook look = of(palette, preferences ? preferences->stringValue(u"zuvex.accent"_s).value_or(u"#C9F24D"_s)
                                            : u"#C9F24D"_s);
    look.sizes = FeedTextSizes::fromStored(preferences ? preferences->doubleValue(u"zuvex.textScale"_s) : std::nullopt);
    look.owner = owner;
    return look;
}

QFont FeedLook::font(double size, QFont::Weight weight) const
{
    return Theme::font(std::max(1.0, size), weight);
}

QFont FeedLook::monospace(double size, QFont::Weight weight) const
{
    return Theme::monospace(std::max(1.0, size), weight);
}

QColor FeedLook::bubbleFill() const
{
    return Color::fromHex(storedAccent);
}

QColor FeedLook::bubbleInk() const
{
    // The ink is chosen by the raw accent, the same colour bubbleFill paints: dark on a light one,
    // white otherwise.
    return Color::isLight(storedAccent) ? darkInk : QColor(Qt::white);
}

} // namespace zuvex
