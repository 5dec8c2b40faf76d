#include "ZuvexCore/Cabinet/BillingStatus.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

QString days(qint64 n)
{
    return QString::number(n) + u" дн."_s;
}

// The locale's short date with two-digit day and month and the full year.
QString localDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    static const QRegularExpression dayRun(u"d+"_s), monthRun(u"M+"_s), yearRun(u"y+"_s);
    format.replace(dayRun, u"dd"_s).replace(monthRun, u"MM"_s).replace(yearRun, u"yyyy"_s);
    return format;
}

} // namespace

BillingStatus::State BillingStatus::state() const
{
    if (!plan)
        return {u"тариф не выбран"_s, u"тариф не выбран"_s, Level::warning};
    if (trustPending)
        return {u"оплата на сверке"_s, u"на сверке"_s, Level::calm};
    if (!daysLeft && onTrial)
        return {u"пробный период до "_s + day(trialUntil), u"проба · "_s + days(trialDaysLeft.value_or(0)),
                Level::warning};
    if (!daysLeft)
        return {u"не оплачено"_s, u"не оплачено"_s, Level::alarm};
    const qint64 left = *daysLeft;
    if (left < 0) {
        // The most negative value has no magnitude in 64 bits; it shows as the largest one.
        const qint64 overdue = left == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -left;
        const QString line = u"просрочено "_s + days(overdue);
        return {line, line, Level::alarm};
    }
    if (left <= 3000)
        return {u"оплачено до "_s + day(paidUntil) + u" · осталось "_s + days(left), days(left),
                left <= 5 ? Level::warning : Level::calm};
    return {u"оплачено бессрочно"_s, u"бессрочно"_s, Level::calm};
}

QString BillingStatus::day(const std::optional<QString>& text)
{
    if (!text)
        return u"—"_s;
    // Exactly a full date, as an internet date-time of that day at midnight would need.
    static const QRegularExpression fullDate(u"^([0-9]{4})-([0-9]{2})-([0-9]{2})$"_s);
    const QRegularExpressionMatch m = fullDate.match(*text);
    if (!m.hasMatch())
        return *text;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return *text;
    return QLocale().toString(date, localDateFormat());
}

} // namespace zuvex
