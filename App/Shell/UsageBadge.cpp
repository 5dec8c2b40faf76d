/*
 * Shows how much of two usage windows is spent, and opens a popover with the details on a click. A
 * snapshot is turned into ready texts and an alarm flag once, in setUsage(), and runs() only
 * colours and orders those texts for painting. The popover can close by itself, so it reports back
 * through a callback that keeps the badge's open flag right.
 */
#include "App/Shell/UsageBadge.h"

#include "App/Cabinet/LimitBar.h"
#include "App/Cabinet/LimitsPanel.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

QString percentText(const std::optional<qint64>& n)
{
    // A missing value reads "—%", so it is not mistaken for zero.
    return (n ? QString::number(*n) : u"—"_s) + u'%';
}

//! The popover: the limits panel on a rounded card, closed by a click outside or Escape.
class UsagePopover final : public QFrame
{
public:
    UsagePopover(QWidget* badge, RelayStore* store, std::function<void()> closed)
        : QFrame(badge, Qt::Popup | Qt::FramelessWindowHint), m_badge(badge), m_closed(std::move(closed))
    {
        setObjectName(u"usagePopover"_s);
        // Closing also deletes the popover, so every opening builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new LimitsPanel(store, true, this));
        setFixedWidth(344);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Tokens t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.line, 1));
        p.setBrush(palette().color(QPalette::Window));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on the badge closes the popover without reaching the badge, which would open it again.
        if (!rect().contains(event->position().toPoint()) && m_badge
            && QRect(m_badge->mapToGlobal(QPoint(0, 0)), m_badge->size()).contains(event->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QFrame::keyPressEvent(event);
    }
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        // Hiding is the point every way of closing passes through. The callback is emptied before
        // it is called, so it runs at most once.
        if (m_closed)
            std::exchange(m_closed, {})();
    }

private:
    QPointer<QWidget> m_badge;
    std::function<void()> m_closed;
};

} // namespace

std::optional<qint64> UsageBadge::percent(const std::optional<UsageWindow>& window)
{
    if (!window)
        return std::nullopt;
    // Utilization is a fraction: 0.42 goes to the rounding as 42.
    return LimitBar::roundedPercent(window->utilization * 100);
}

UsageBadge::Label UsageBadge::label(const UsageSnapshot& usage)
{
    Label out;
    const std::optional<qint64> five = percent(usage.fiveHour);
    const std::optional<qint64> week = percent(usage.sevenDay);
    if (usage.fiveHour) {
        out.fiveHourPercent = percentText(five);
        QString caption = u"5 ч"_s;
        const QDateTime reset = usage.fiveHour->resetDate();
        // The reset time appears only when something has been used: at 0 percent or without a
        // valid date, the caption is just the window's name.
        if (five && *five > 0 && reset.isValid())
            caption += u" · сброс "_s + timeOfDayText(reset);
        out.fiveHourCaption = caption;
    }
    if (usage.sevenDay)
        out.weekly = (usage.fiveHour ? u"· неделя "_s : u"неделя "_s) + percentText(week);
    // The worse of the two decides, and a missing window counts as 0. The limit itself is not an
    // alarm: 85 stays normal, 86 turns it on.
    out.alarm = std::max(five.value_or(0), week.value_or(0)) > 85;
    return out;
}

UsageBadge::UsageBadge(UsageSnapshot usage, RelayStore* store, QWidget* parent)
    : BadgeButton(1, 1, parent), m_store(store)
{
    setObjectName(u"usageBadge"_s);
    setToolTip(u"Сколько лимита подписки израсходовано — нажмите, чтобы раскрыть подробности"_s);
    setAccessibleName(u"Лимиты подписки"_s);
    connect(this, &QAbstractButton::clicked, this, [this] { setShowing(!m_showing); });
    setUsage(std::move(usage));
}

UsageBadge::~UsageBadge()
{
    // Gone before the badge's own members: its closing touches the badge.
    if (m_popover)
        delete m_popover.data();
}

void UsageBadge::setUsage(UsageSnapshot usage)
{
    m_usage = std::move(usage);
    m_label = label(m_usage);
    // The new texts may be wider or narrower, so the layout is asked for a new size as well as a
    // repaint.
    updateGeometry();
    update();
}

LimitsPanel* UsageBadge::panel() const
{
    return m_popover ? m_popover->findChild<LimitsPanel*>() : nullptr;
}

void UsageBadge::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    // The flag is set before close(), whose callback then writes the same false again without
    // effect.
    m_showing = showing;
    if (!showing) {
        if (m_popover)
            m_popover->close();
        return;
    }
    auto* popover = new UsagePopover(this, m_store, [self = QPointer<UsageBadge>(this)] {
        // The callback sets the flag directly because the popover is already hiding, and
        // setShowing(false) would try to close it again.
        if (self)
            self->m_showing = false;
    });
    m_popover = popover;
    // The size has to be settled first, since the position below is worked out from the popover's
    // width.
    popover->adjustSize();
    // Under the badge, centred on it, and kept on its screen.
    QPoint at = mapToGlobal(QPoint(width() / 2 - popover->width() / 2, height() + 6));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen spanning 0 to 1919, a popover 344 wide is held to x = 1575 at most. The
        // inner max keeps the upper bound from falling below the lower one on a screen narrower
        // than the popover, which clamp does not allow.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popover->width())));
    }
    popover->move(at);
    popover->show();
}

QList<BadgeButton::Run> UsageBadge::runs(const Tokens& tokens) const
{
    const QColor main = m_label.alarm ? tokens.danger : tokens.primary;
    // The secondary colour derives from the main one, so an alarm tints the captions as well as
    // the figures.
    const QColor secondary = withOpacity(main, 0.62);
    QList<Run> runs{{symbolFace(), main, symbolGlyph(u"clock")}};
    if (m_label.fiveHourPercent) {
        runs.append({strongFace(), main, *m_label.fiveHourPercent});
        // The caption needs no check of its own: label() sets it together with the percentage.
        runs.append({captionFace(), secondary, *m_label.fiveHourCaption});
    }
    if (m_label.weekly)
        runs.append({captionFace(), secondary, *m_label.weekly});
    return runs;
}

void UsageBadge::paintGround(QPainter& painter, const Tokens&)
{
    if (hasFocus())
        drawFocusRing(painter, QRectF(rect()), 6.75);
}

} // namespace zuvex
