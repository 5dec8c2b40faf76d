#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

namespace zuvex {

class KitLabel;

//! The time of day of a moment in the local zone, as the interface locale writes it: "14:30".
QString timeOfDayText(const QDateTime& date);

//! One limit window: its title and percent used, a bar, and what is left and when it resets.
//! The texts are worked out when the bar is made or given new values; no timer updates them.
class LimitBar final : public QWidget
{
    Q_OBJECT

public:
    //! `spent` is the percent used; a reset moment that is not valid counts as none.
    LimitBar(QString title, double spent, std::optional<QDateTime> resetAt, QWidget* parent = nullptr);

    void setValues(QString title, double spent, std::optional<QDateTime> resetAt);

    const QString& title() const { return m_title; }
    double spent() const { return m_spent; }
    //! The fill is red from 85 per cent spent (unrounded) on, else the accent.
    bool alarming() const { return alarming(m_spent); }

    // ---- the rules of the texts; the time-dependent ones take `now` for the tests.

    static bool alarming(double spent) { return spent >= 85; }
    //! The share of the track the fill covers, 0 to 1; a negative or non-number percent gives 0.
    static double fillShare(double spent);
    //! The percent rounded half away from zero; none when it is not finite or leaves 64 bits.
    static std::optional<qint64> roundedPercent(double spent);
    //! "42% израсходовано"; a percent without a number shows "—" in its place.
    static QString percentText(double spent);
    static QString footerText(double spent, const std::optional<QDateTime>& resetAt,
                              const QDateTime& now = QDateTime::currentDateTimeUtc());
    //! The time of day alone up to 20 hours ahead (or already past), else "19.12 в 14:30".
    static QString resetText(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTimeUtc());
    //! "25 мин", "1 ч 5 мин", "2 дн", "1 дн 3 ч"; a moment already past gives "0 мин".
    static QString timeLeftText(const QDateTime& until, const QDateTime& now = QDateTime::currentDateTimeUtc());

private:
    void apply();

    QString m_title;
    double m_spent;
    std::optional<QDateTime> m_resetAt;
    KitLabel* m_titleLabel;
    KitLabel* m_percentLabel;
    QWidget* m_track;
    KitLabel* m_footerLabel;
};

} // namespace zuvex
