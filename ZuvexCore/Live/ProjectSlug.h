#pragma once

#include <QString>

namespace zuvex {

//! The folder name of a new project made from the name the user typed: lower-cased, Russian
//! letters in Latin, other letters and numbers as they are, blanks, "-" and "_" as single hyphens,
//! everything else dropped; at most 64 characters. Empty when nothing usable is left.
QString projectSlug(const QString& name);

} // namespace zuvex
