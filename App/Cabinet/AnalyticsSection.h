#pragma once

#include "App/State/AnalyticsState.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zuvex {

class BusySpinner;
class KitLabel;
class RelayStore;

//! The cabinet section of the week's output tokens: by day, and by project over the last day.
class AnalyticsSection final : public QWidget
{
    Q_OBJECT

public:
    explicit AnalyticsSection(RelayStore* store, QWidget* parent = nullptr);

    AnalyticsState* state() const { return m_state; }
    const QList<UsageRow>& days() const { return m_state->days(); }
    const QList<UsageRow>& projects() const { return m_state->projects(); }
    bool loading() const { return m_state->loading(); }

    //! Reads both lists; a failure keeps what was shown. Never throws.
    QCoro::Task<void> load() { return m_state->load(); }
    //! The moment the day labels are measured against; the clock's time when unset.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    void refresh();

    AnalyticsState* m_state;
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
