#pragma once

// The two readers behind Inline::parse, apart so that tests can hold one against the other.

#include "App/Kit/StyledText.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace zuvex::inlinereaders {

//! The styling of a text whose inline syntax is only code spans on one line, emphasis, strong
//! emphasis and strikethrough that pair up without doubt, and plain links and addresses;
//! absent for any other text, which md4c reads. Where present it is what md4c's reading gives.
//! Where it linked the text's bare addresses, the linked text goes to *linked (if given) also
//! when it gives up, so that md4c need not link again.
std::optional<StyledText> readSimple(const QString& text, QString* linked = nullptr);

//! md4c's reading of the text (bare addresses linked first, unless given already linked).
StyledText readWithMd4c(const QString& text, const QString* linked = nullptr);

//! md4c's cost on one text grows with its lines times its link brackets; past this many
//! such pairs a text goes to md4c in pieces cut at line breaks.
constexpr qsizetype maxLineBrackets = qsizetype(1) << 18;

//! Where the pieces of a text end: each at a line break (which belongs to no piece) but the
//! last, at the text's end. A text within the bound is one piece.
QList<qsizetype> pieceEnds(QStringView text);

} // namespace zuvex::inlinereaders
