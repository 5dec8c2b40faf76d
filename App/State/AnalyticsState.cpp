/*
 * Reads the token analytics from the console and turns its loosely shaped JSON into rows, labels
 * and shares for drawing. load() passes the answer's two lists through usageRows() into m_days and
 * m_projects. The other functions depend only on their arguments: dayLabel() words a row's date,
 * and UsageTotals::of() has to run first, because the shares divide by what it gathered.
 * percentText() takes such a share, not a count.
 */
#include "App/State/AnalyticsState.h"

#include "ZuvexCore/Cabinet/ActivityAPI.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The order of the keys is their priority: the first one that holds a text wins, whatever the
// later ones hold.
std::optional<QString> firstText(const JSONValue& element, std::initializer_list<const char16_t*> keys)
{
    for (const char16_t* key : keys)
        if (std::optional<QString> text = element.stringValue(QString::fromUtf16(key)))
            return text;
    return std::nullopt;
}

// Two numbers overflow only when they have the same sign, so the sign of `b` alone tells which
// limit was passed.
qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

} // namespace

QList<UsageRow> usageRows(const std::optional<JSONValue>& list)
{
    QList<UsageRow> rows;
    const JSONValue::Array* elements = list ? list->asArray() : nullptr;
    if (!elements)
        return rows;
    for (const JSONValue& element : *elements) {
        const std::optional<QString> label = firstText(element, {u"date", u"project", u"name", u"day"});
        if (!label)
            continue;
        // The test is on presence, not on value: out 0 beside tokens 50 gives a row with 0.
        std::optional<qint64> count = element.intValue(u"out"_s);
        if (!count)
            count = element.intValue(u"tokens"_s);
        if (!count)
            continue;
        rows.append({*label, *count});
    }
    return rows;
}

DayLabel dayLabel(const QString& text, const QDateTime& now)
{
    static const QRegularExpression separators(u"[-.]"_s);
    static const QRegularExpression integer(u"^[+-]?[0-9]+$"_s);
    QList<qint64> numbers;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        if (!integer.match(piece).hasMatch())
            continue;
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        // A number past 64 bits names no day; dropping it would read the others as another date.
        if (!ok)
            return {text, false};
        numbers.append(n);
    }
    if (numbers.size() != 2 && numbers.size() != 3)
        return {text, false};
    const QDate today = now.date();
    const qint64 year = numbers.size() == 3 ? numbers[0] : today.year();
    // Month and day are counted from the end, so both forms share this code: "12.15" gives month
    // 12, day 15 and the current year, "2026-12-15" brings its own year in front.
    const qint64 month = numbers[numbers.size() - 2];
    const qint64 day = numbers.back();
    // Keeps the casts to int below from wrapping round to some other date.
    constexpr qint64 limit = std::numeric_limits<int>::max() / 2;
    for (const qint64 n : {year, month, day})
        if (n > limit || n < -limit)
            return {text, false};
    // Components out of their range carry over, as the calendar does: month 13 is next January.
    QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    // QDate has no year 0, for example, so "0-1-1" comes back as it was.
    if (!date.isValid())
        return {text, false};
    // Only a day that starts more than 24 hours ahead goes back a year: at noon on 2 January 2026,
    // "12.31" becomes 31 December 2025, while "1.3" stays tomorrow.
    if (numbers.size() == 2 && date.startOfDay() > now.addSecs(86400)) {
        const QDate earlier = date.addYears(-1);
        if (earlier.isValid())
            date = earlier;
    }
    return {QLocale(QLocale::Russian, QLocale::Russia).toString(date, u"ddd, d MMM"_s), date == today};
}

UsageTotals UsageTotals::of(const QList<UsageRow>& rows)
{
    UsageTotals totals;
    for (const UsageRow& row : rows) {
        totals.largest = std::max(totals.largest, row.count);
        totals.sum = saturatedAdd(totals.sum, row.count);
    }
    // Raised after the loop, so an empty list or one of zeros still leaves a divisor of 1.
    totals.largest = std::max<qint64>(totals.largest, 1);
    return totals;
}

// Divides without a check of its own: the totals must come from of(), since a default UsageTotals
// holds 0 in `largest`.
double UsageTotals::ofLargest(qint64 count) const
{
    return double(count) / double(largest);
}

// The floor is applied here and not in of(), so `sum` itself stays the real total. With counts 30
// and 10, the 30 is 0.75 of the sum and 1.0 of the largest.
double UsageTotals::ofSum(qint64 count) const
{
    return double(count) / double(std::max<qint64>(sum, 1));
}

QString UsageTotals::percentText(double share)
{
    const double percent = std::round(share * 100);
    qint64 whole = 0;
    // As a double this limit is 2^63, one past the largest qint64, so equality must be caught too:
    // casting it would be undefined. Infinities end in these two branches, and NaN fails all three
    // tests and reads as "0%".
    if (percent >= 9223372036854775807.0)
        whole = std::numeric_limits<qint64>::max();
    else if (percent <= -9223372036854775808.0)
        whole = std::numeric_limits<qint64>::min();
    else if (std::isfinite(percent))
        whole = qint64(percent);
    return QString::number(whole) + u'%';
}

// Sorts its own copy, so the list that projects() returns keeps its order.
QList<UsageRow> AnalyticsState::byCount(QList<UsageRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const UsageRow& a, const UsageRow& b) { return a.count > b.count; });
    return rows;
}

QCoro::Task<void> AnalyticsState::load()
{
    auto read = run<JSONValue>(m_read, [](RelayAPI& api) { return ActivityAPI::analytics(api); },
                               [this](JSONValue answer) {
                                   m_days = usageRows(answer[u"days"_s]);
                                   m_projects = usageRows(answer[u"projects"_s]);
                               });
    co_await read;
}

} // namespace zuvex
