#pragma once

#include "ZuvexCore/Cabinet/InboxEntry.h"

#include <QString>

namespace zuvex {

//! The symbol name of an exchange-folder entry: "folder" for a folder, otherwise by the lower-cased
//! text after the last dot of its name ("photo", "doc.richtext", ...; "doc" for anything else).
QString fileSymbol(const InboxEntry& entry);

} // namespace zuvex
