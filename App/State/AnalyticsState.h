#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Relay/JSONValue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! One row of the token analytics: a day's text or a project's name, and its output tokens.
struct UsageRow
{
    QString label;
    qint64 count = 0;
    bool operator==(const UsageRow&) const = default;
};

//! The rows of a loose list of the console: a label under date, project, name or day, a count
//! under out or else tokens; an element without either is left out, the order kept.
QList<UsageRow> usageRows(const std::optional<JSONValue>& list);

//! A day's short Russian label and whether it is today.
struct DayLabel
{
    QString text;
    bool today = false;
    bool operator==(const DayLabel&) const = default;
};
//! The console's day text ("2026-12-15", "12.15", ...) as "пн, 15 дек."; a text that names no
//! date comes back unchanged. A day without a year lies in the past year or so before `now`.
DayLabel dayLabel(const QString& text, const QDateTime& now = QDateTime::currentDateTime());

//! What the bars of one drawing are measured against, summed without overflow.
struct UsageTotals
{
    qint64 largest = 0; //!< the largest count, at least 1
    qint64 sum = 0;     //!< the saturated sum

    static UsageTotals of(const QList<UsageRow>& rows);
    //! A count as a share of the largest one.
    double ofLargest(qint64 count) const;
    //! A count as a share of the sum, at least 1.
    double ofSum(qint64 count) const;
    //! A share as whole per cent, halves away from zero: "37%".
    static QString percentText(double share);
};

//! The week's output tokens by day, and by project over the last day, as last read. A read that
//! fails, or finds no console, keeps the lists shown before and says nothing.
class AnalyticsState final : public SectionState
{
    Q_OBJECT

public:
    using SectionState::SectionState;

    const QList<UsageRow>& days() const { return m_days; }
    const QList<UsageRow>& projects() const { return m_projects; }
    //! Until the first read ends, and while a read runs.
    bool loading() const { return m_read.pending(); }
    //! Projects largest first; equal counts keep the console's order.
    static QList<UsageRow> byCount(QList<UsageRow> rows);

    QCoro::Task<void> load();

private:
    SectionCall m_read;
    QList<UsageRow> m_days;
    QList<UsageRow> m_projects;
};

} // namespace zuvex
