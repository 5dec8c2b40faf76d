#include "App/Kit/CountText.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

QString compactCountText(qint64 n)
{
    if (n < 1000)
        return QString::number(n);
    if (n < 1000000)
        return QString::number(qint64(std::llround(double(n) / 1000.0))) + u" тыс."_s;
    // Up to two fraction digits, trailing zeros dropped: "1 млн", "1,5 млн", "1,25 млн".
    const double millions = std::round(double(n) / 1e6 * 100.0) / 100.0;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(millions, 'f', QLocale::FloatingPointShortest) + u" млн"_s;
}

} // namespace zuvex
