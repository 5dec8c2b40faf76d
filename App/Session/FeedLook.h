#pragma once

#include "App/Kit/Theme.h"
#include "App/Session/FeedRowText.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace zuvex {

class Preferences;

//! The colours, fonts and sizes the feed rows are painted with, resolved once per appearance,
//! accent, text scale and owner name; the rows are restyled when any of them changes.
struct FeedLook
{
    bool dark = true;
    QString storedAccent = QStringLiteral("#C9F24D");

    Tokens tokens;
    QColor base;
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor faint;
    QColor surface;
    QColor line;
    QColor lineStrong;
    QColor danger;
    QColor ok;
    QColor orange;
    QColor link;
    QColor darkInk;
    QColor accent;
    QColor accentInk;
    QColor highlight;

    FeedTextSizes sizes;
    QString owner = OwnerNameKey::defaultValue();

    static constexpr double calloutSize = 12;
    static constexpr double captionSize = 10;
    static constexpr double caption2Size = 10;

    //! The theme's tokens for the palette's appearance and the stored accent.
    static FeedLook of(const QPalette& palette, const QString& storedAccent);
    //! The same, with the accent and the text scale read from `preferences` (the defaults
    //! without them) and the owner's name.
    static FeedLook stored(const QPalette& palette, const Preferences* preferences, const QString& owner);

    QFont font(double size, QFont::Weight weight = QFont::Normal) const;
    QFont monospace(double size, QFont::Weight weight = QFont::Normal) const;
    //! The raw stored accent (the bubble's fill), and the ink that reads on it.
    QColor bubbleFill() const;
    QColor bubbleInk() const;
};

} // namespace zuvex
