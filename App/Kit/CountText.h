#pragma once

#include <QString>

namespace zuvex {

//! A count as short Russian text: "950", "30 тыс.", "1,25 млн", "2 500 млн" (grouped as the Russian locale groups).
QString compactCountText(qint64 n);

} // namespace zuvex
