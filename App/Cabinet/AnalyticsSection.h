#pragma once

#include "ZuvexCore/Relay/JSONValue.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zuvex {

class BusySpinner;
class KitLabel;
class RelayStore;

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

//! The cabinet section of the week's output tokens: by day, and by project over the last day.
class AnalyticsSection final : public QWidget
{
    Q_OBJECT

public:
    explicit AnalyticsSection(RelayStore* store, QWidget* parent = nullptr);

    const QList<UsageRow>& days() const { return m_days; }
    const QList<UsageRow>& projects() const { return m_projects; }
    bool loading() const { return m_loading; }
    //! Projects largest first; equal counts keep the console's order.
    static QList<UsageRow> byCount(QList<UsageRow> rows);

    //! Reads both lists; a failure keeps what was shown. Never throws.
    QCoro::Task<void> load();
    //! The moment the day labels are measured against; the clock's time when unset.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    static QCoro::Task<void> runLoad(QPointer<AnalyticsSection> self);
    void refresh();

    QPointer<RelayStore> m_store;
    QList<UsageRow> m_days;
    QList<UsageRow> m_projects;
    bool m_loading = true;
    std::function<QDateTime()> m_now;

    BusySpinner* m_busy;
    QWidget* m_daysBlock;
    QVBoxLayout* m_dayBars;
    KitLabel* m_weekTotal;
    QWidget* m_projectsBlock;
    QVBoxLayout* m_projectBars;
    KitLabel* m_empty;
};

} // namespace zuvex
