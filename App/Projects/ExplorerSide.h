#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace zuvex {

//! What the explorer's list area shows: the file tree, the history or the uncommitted changes.
enum class ExplorerSide { files, log, work };

namespace ExplorerSides {

//! In the order of the side switch.
const QList<ExplorerSide>& all();
QString raw(ExplorerSide side);
//! Nothing for any text but the three raw values.
std::optional<ExplorerSide> fromRaw(QStringView raw);
QString title(ExplorerSide side);

} // namespace ExplorerSides

} // namespace zuvex
