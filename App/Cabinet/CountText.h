#pragma once

#include <QString>

namespace zuvex {

//! A count as short Russian text: "950", "30 тыс.", "1,25 млн".
QString compactCountText(qint64 n);

} // namespace zuvex
