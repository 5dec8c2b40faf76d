/*
 * Shows a help card beside a small round mark, opened by hovering, clicking or the keyboard.
 * Pointer events on the mark and on its card feed one state object, which delays hover changes
 * through a clock and reports each real change to showCard(). That creates, places and hides the
 * card, and keeps an application-wide event filter installed while the card is open, so that a
 * press elsewhere or Esc can close it.
 */
#include "App/Kit/HelpMark.h"

#include "App/Kit/InlineText.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

HelpMarkState::HelpMarkState(Clock* clock, std::function<void(bool)> shownChanged)
    : m_clock(clock), m_shownChanged(std::move(shownChanged))
{
}

void HelpMarkState::setOverMark(bool over)
{
    m_overMark = over;
    sync();
}

void HelpMarkState::setOverCard(bool over)
{
    m_overCard = over;
    sync();
}

void HelpMarkState::sync()
{
    // Every pointer change starts the wait afresh. When the pointer crosses from the mark to the
    // card within 180 ms, the pending close is dropped here and, as the card is already shown,
    // nothing new is scheduled.
    m_pending.reset();
    const bool wanted = m_overMark || m_overCard;
    if (wanted == m_shown)
        return;
    m_pending = m_clock->schedule(wanted ? 250ms : 180ms, [this] {
        // Read at the moment it falls due.
        const bool now = m_overMark || m_overCard;
        // Taking the timer out makes pending() false before the callback runs, and keeps the timer
        // object alive until this lambda returns.
        auto self = std::move(m_pending);
        setShown(now);
    });
}

void HelpMarkState::toggle()
{
    // A hover change still waiting would otherwise undo the click a moment later. The pointer
    // flags stay as they are, so a card closed by a click does not reopen until the pointer moves
    // off and on again.
    m_pending.reset();
    setShown(!m_shown);
}

void HelpMarkState::dismiss()
{
    m_pending.reset();
    setShown(false);
}

void HelpMarkState::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    // Set before the callback, since repainting the mark reads shown().
    m_shown = shown;
    if (m_shownChanged)
        m_shownChanged(shown);
}

HelpCard::HelpCard(const QString& title, const QString& text, QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    auto* heading = new KitLabel(title, Theme::font(13, QFont::DemiBold), KitLabel::Ink::primary, this);
    heading->setObjectName(u"title"_s);
    column->addWidget(heading);
    auto* body = new InlineText(text, Theme::font(Theme::calloutSize), this);
    body->setObjectName(u"text"_s);
    body->setMuted(true);
    column->addWidget(body);
    // Needs both labels in the column first, as the height comes from their text wrapped at the
    // fixed width of 300.
    setFixedHeight(column->totalHeightForWidth(300));
}

void HelpCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    p.setPen(QPen(t.lineStrong, 1));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    // The half-unit inset puts the one-unit outline on pixel centres and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void HelpCard::enterEvent(QEnterEvent*)
{
    Q_EMIT hovered(true);
}

void HelpCard::leaveEvent(QEvent*)
{
    Q_EMIT hovered(false);
}

QPoint helpCardPosition(QRect mark, QSize card, QRect area)
{
    constexpr int gap = 2;
    int y = mark.bottom() + 1 + gap;
    // QRect::bottom() is the last row inside, hence the + 1. With an area of rows 0 to 799, a mark
    // at 700 of height 24 and a card of height 100, y starts at 726 and would end at 826, past
    // 800, so the card moves up to 598.
    if (y + card.height() > area.bottom() + 1 && mark.top() - gap - card.height() >= area.top())
        y = mark.top() - gap - card.height();
    const int x = mark.left() + mark.width() / 2 - card.width() / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; a card larger than the area is aligned to its left or top edge.
    return {std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - card.width())),
            std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - card.height()))};
}

HelpMark::HelpMark(QString title, QString text, QWidget* parent, Clock* clock)
    : QWidget(parent), m_title(std::move(title)), m_text(std::move(text)),
      m_state(clock, [this](bool shown) { showCard(shown); })
{
    // The mark is 16 points; it reacts on a circle 4 points larger all round.
    setFixedSize(24, 24);
    // Has to follow setFixedSize(), because rect() supplies the circle's size.
    setMask(QRegion(rect(), QRegion::Ellipse));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(u"Подсказка: "_s + m_title);
}

HelpMark::~HelpMark()
{
    // The card has no parent widget to delete it, so the mark does.
    if (m_card)
        delete m_card;
}

void HelpMark::showCard(bool shown)
{
    if (shown) {
        // Built on first opening and then reused; the later calls only move it, as the mark may
        // have moved on the screen.
        if (!m_card) {
            m_card = new HelpCard(m_title, m_text, nullptr);
            m_card->setObjectName(u"helpCard"_s);
            connect(m_card, &HelpCard::hovered, this, [this](bool over) { m_state.setOverCard(over); });
        }
        const QRect mark(mapToGlobal(QPoint(0, 0)), size());
        m_card->move(helpCardPosition(mark, m_card->size(), screen()->availableGeometry()));
        m_card->show();
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        if (m_card)
            m_card->hide();
    }
    update();
}

bool HelpMark::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_card) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // A press on the mark is left to mousePressEvent(); dismissing here first would make its
        // toggle open the card again. A press elsewhere closes the card but still reaches its
        // target.
        const bool onMark = rect().contains(mapFromGlobal(global));
        if (!onMark && !m_card->geometry().contains(global))
            m_state.dismiss();
    } else if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The open card takes Esc before a window's own Esc (a settings window closes with it).
        event->accept();
        return true;
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_state.dismiss();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    const QRectF mark(4, 4, 16, 16);
    const bool shown = m_state.shown();
    p.setPen(Qt::NoPen);
    p.setBrush(shown ? Color::fromHex(t.storedAccent) : withOpacity(t.primary, 0.07));
    p.drawEllipse(mark);
    if (!shown) {
        p.setPen(QPen(t.line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.setFont(Theme::font(10, QFont::Bold));
    p.setPen(shown ? (Color::isLight(t.storedAccent) ? t.darkInk : QColor(Qt::white)) : t.secondary);
    p.drawText(mark, Qt::AlignCenter, u"?"_s);
    if (hasFocus()) {
        QPainterPath ring;
        ring.addEllipse(QRectF(mark).adjusted(-2, -2, 2, 2));
        drawFocusRing(p, ring);
    }
}

void HelpMark::enterEvent(QEnterEvent*)
{
    m_state.setOverMark(true);
}

void HelpMark::leaveEvent(QEvent*)
{
    m_state.setOverMark(false);
}

void HelpMark::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_state.toggle();
}

void HelpMark::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_state.toggle();
        return;
    }
    // With the card closed, Esc goes on to the base class, so a parent can still act on it.
    if (event->key() == Qt::Key_Escape && m_state.shown()) {
        m_state.dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zuvex
