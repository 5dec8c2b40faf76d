#include "ZuvexCore/V2/Models/ParseDate.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace zuvex::V2 {

std::optional<QDateTime> parseDate(const QString& text)
{
    // Qt's ISO parsing also takes missing seconds, fractions, a missing zone or a lone hour
    // offset, so the form is checked here first.
    static const QRegularExpression form(
        uR"(^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](Z|[+-]([01][0-9]|2[0-3]):[0-5][0-9])$)"_s);

    // The form admits ASCII only, so counting code units is as good as counting characters.
    const QString full = text.size() == 10 ? text + u"T12:00:00+03:00"_s : text;
    if (!form.match(full).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(full, Qt::ISODate);
    if (!parsed.isValid()) // a day the month does not have
        return std::nullopt;
    return parsed;
}

} // namespace zuvex::V2
