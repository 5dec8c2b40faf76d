/*
 * Draws one limit as two labels, a painted track and a footer, all derived from a percent and an
 * optional reset moment. New values enter through setValues(), which stores them and calls apply()
 * to pass them to the labels and the track. The texts and the fill come from static functions of
 * their arguments, which need no widget. Percent means 0 to 100 here, not a fraction.
 */
#include "App/Cabinet/LimitBar.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The locale is fixed, so dates and times read the same whatever language the system is set to.
QLocale interfaceLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

//! The bar itself: a faint track and the spent share over it.
class LimitTrack final : public QWidget
{
public:
    explicit LimitTrack(QWidget* parent) : QWidget(parent) { setFixedHeight(6); }

    void setSpent(double spent)
    {
        m_spent = spent;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Tokens t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(rect());
        const double radius = track.height() / 2;
        p.setBrush(t.surface);
        p.drawRoundedRect(track, radius, radius);
        const double width = LimitBar::fillShare(m_spent) * track.width();
        if (width <= 0)
            return;
        const QRectF fill(track.left(), track.top(), width, track.height());
        // The corner radius may not exceed half the fill's width. The track is 6 high, so its
        // radius is 3; a fill 4 wide gets 2 and still ends round.
        const double r = std::min(radius, width / 2);
        p.setBrush(LimitBar::alarming(m_spent) ? t.danger : t.accent);
        p.drawRoundedRect(fill, r, r);
    }

private:
    double m_spent = 0;
};

QString number(const std::optional<qint64>& n)
{
    return n ? QString::number(*n) : u"—"_s;
}

} // namespace

QString timeOfDayText(const QDateTime& date)
{
    // The interface locale writes the hour on the 24-hour clock with two digits, no AM/PM marker.
    return interfaceLocale().toString(date.toLocalTime(), u"HH:mm"_s);
}

// The labels start empty and the spent value at 0; setValues() at the end fills them by the same
// path as later updates, and must come after the labels and track exist.
LimitBar::LimitBar(QString title, double spent, std::optional<QDateTime> resetAt, QWidget* parent)
    : QWidget(parent), m_spent(0), m_titleLabel(new KitLabel({}, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, this)),
      m_percentLabel(new KitLabel({}, Theme::font(Theme::calloutSize), KitLabel::Ink::primary, this)),
      m_track(new LimitTrack(this)),
      m_footerLabel(new KitLabel({}, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, this))
{
    setObjectName(u"limitBar"_s);
    m_titleLabel->setObjectName(u"limitTitle"_s);
    m_percentLabel->setObjectName(u"limitPercent"_s);
    m_track->setObjectName(u"limitTrack"_s);
    m_footerLabel->setObjectName(u"limitFooter"_s);
    m_titleLabel->setMaxLines(1);
    m_percentLabel->setMaxLines(1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_titleLabel, 1);
    row->addWidget(m_percentLabel, 0, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addLayout(row);
    layout->addWidget(m_track);
    layout->addWidget(m_footerLabel);
    setValues(std::move(title), spent, std::move(resetAt));
}

void LimitBar::setValues(QString title, double spent, std::optional<QDateTime> resetAt)
{
    m_title = std::move(title);
    m_spent = spent;
    // An invalid date is stored as none, so later code has a single case for "no reset known".
    m_resetAt = resetAt && resetAt->isValid() ? resetAt : std::nullopt;
    apply();
}

void LimitBar::apply()
{
    m_titleLabel->setText(m_title);
    m_percentLabel->setText(percentText(m_spent));
    // LimitTrack is local to this source file, so the header can only name it as QWidget. The cast
    // holds because the constructor puts nothing else in m_track.
    static_cast<LimitTrack*>(m_track)->setSpent(m_spent);
    m_footerLabel->setText(footerText(m_spent, m_resetAt));
}

double LimitBar::fillShare(double spent)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // here.
    if (!(spent > 0))
        return 0;
    // 42 gives 0.42, and 150 is held at 1 so that the fill does not run past the track.
    return std::min(spent / 100, 1.0);
}

std::optional<qint64> LimitBar::roundedPercent(double spent)
{
    // Rounding comes first and the range check before the cast, since converting NaN or a too
    // large double to an integer is undefined. 42.5 becomes 43.
    const double n = std::round(spent);
    // Bounded well inside 64 bits, so that the remainder 100 - n fits too.
    if (!std::isfinite(n) || std::fabs(n) > 9.0e18)
        return std::nullopt;
    return qint64(n);
}

QString LimitBar::percentText(double spent)
{
    return number(roundedPercent(spent)) + u"% израсходовано"_s;
}

// The rounded percent decides the text: 0.4 rounds to 0 and reads as nothing spent, with no reset
// named. 42 leaves 58, followed by the reset and the time until it when a valid moment is given. A
// percent without a number skips the zero case and shows a dash.
QString LimitBar::footerText(double spent, const std::optional<QDateTime>& resetAt, const QDateTime& now)
{
    const std::optional<qint64> n = roundedPercent(spent);
    if (n == 0)
        return u"за это окно ничего не потрачено"_s;
    const QString left = u"осталось "_s + number(n ? std::optional<qint64>(100 - *n) : std::nullopt) + u'%';
    if (!resetAt || !resetAt->isValid())
        return left;
    return left + u" · сброс "_s + resetText(*resetAt, now) + u" (через "_s + timeLeftText(*resetAt, now) + u')';
}

QString LimitBar::resetText(const QDateTime& date, const QDateTime& now)
{
    // 72000 seconds are 20 hours; the limit itself still gives the bare time. Further ahead the
    // date is added, as the time alone would not tell which day is meant.
    const double seconds = double(now.msecsTo(date)) / 1000;
    if (seconds > 72000)
        return interfaceLocale().toString(date.toLocalTime(), u"dd.MM"_s) + u" в "_s + timeOfDayText(date);
    return timeOfDayText(date);
}

QString LimitBar::timeLeftText(const QDateTime& until, const QDateTime& now)
{
    // Valid dates lie within about 292 million years of each other, so the minutes fit 64 bits.
    const qint64 m = qint64(std::round(double(now.msecsTo(until)) / 60000));
    // A moment already past counts as 0 minutes. Within a day, 65 minutes split into 65 / 60 = 1
    // hour and 65 % 60 = 5 minutes.
    const qint64 c = m > 0 ? m : 0;
    if (m < 1440) {
        if (c < 60)
            return QString::number(c) + u" мин"_s;
        return QString::number(c / 60) + u" ч "_s + QString::number(c % 60) + u" мин"_s;
    }
    // A day has 1440 minutes. 1625 gives 1 day and 185 left, shown as 1 day 3 hours with the last
    // 5 minutes dropped; 2900 gives 2 days and 20 left, under an hour, so the days stand alone.
    const qint64 d = c / 1440;
    const qint64 r = c % 1440;
    if (r < 60)
        return QString::number(d) + u" дн"_s;
    return QString::number(d) + u" дн "_s + QString::number(r / 60) + u" ч"_s;
}

} // namespace zuvex
