#include "App/Session/WorkingLine.h"

#include "App/Kit/Look.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Session/WorkingStar.h"
#include "App/Session/WorkingText.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTransform>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

namespace {

// At most 30 redraws a second.
constexpr std::chrono::milliseconds kStarStep{34};

} // namespace

//! The "sparkle" symbol at the line's current turn. Its outline is taken once and filled under
//! each frame's rotation: drawn as text, every frame laid the glyph out again and had the font
//! engine rasterise and cache it for yet another rotation.
class WorkingLine::Star final : public QWidget
{
public:
    explicit Star(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"workingStar"_s);
        setFixedSize(16, 16);
    }
    double angle = 0;
    //! Set with the rest of the line's colours whenever the look is applied.
    QColor ink;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The glyph's size in pixels follows the screen's resolution.
        if (m_outline.isEmpty() || logicalDpiY() != m_outlineDpi) {
            m_outlineDpi = logicalDpiY();
            place(QFont(symbolFont(14), this));
        }
        // The origin lands where the glyph drawn as text put it: on a quarter of a device pixel
        // across and on a whole one down.
        QTransform turn;
        turn.translate(width() / 2.0, height() / 2.0);
        turn.rotate(angle);
        const double ratio = devicePixelRatioF();
        const QPointF at = turn.map(m_origin) * ratio;
        const QPointF snapped(std::floor(at.x() * 4) / 4, std::round(at.y()));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(snapped / ratio);
        painter.rotate(angle);
        painter.fillPath(m_outline, ink);
    }

private:
    //! The glyph's outline about its baseline's origin, and where a drawing centred in the widget
    //! about its middle puts that origin.
    void place(const QFont& font)
    {
        const QString glyph = symbolGlyph(u"sparkle");
        const QFontMetricsF metrics(font, this);
        const QRectF box(-width() / 2.0, -height() / 2.0, width(), height());
        const QRectF placed = metrics.boundingRect(box, Qt::AlignCenter, glyph);
        m_origin = QPointF(placed.left(), placed.top() + metrics.ascent());
        m_outline = QPainterPath();
        m_outline.addText(QPointF(), font, glyph);
    }

    QPointF m_origin;
    QPainterPath m_outline;
    int m_outlineDpi = 0;
};

WorkingLine::WorkingLine(Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_star(new Star(this))
    , m_status(new QLabel(this))
    , m_elapsed(new QLabel(this))
{
    setObjectName(u"workingLine"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 4, 20, 4);
    row->setSpacing(8);
    row->addWidget(m_star, 0, Qt::AlignVCenter);
    m_status->setObjectName(u"workingStatus"_s);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(Theme::font(Theme::calloutSize, QFont::DemiBold));
    m_elapsed->setObjectName(u"workingElapsed"_s);
    m_elapsed->setTextFormat(Qt::PlainText);
    m_elapsed->setFont(Theme::font(Theme::calloutSize));
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Look::follow(this, [this] { paintTokens(); });
    showTexts();
}

void WorkingLine::follow(SessionController* controller)
{
    for (const QMetaObject::Connection& c : std::as_const(m_followed))
        disconnect(c);
    m_followed.clear();
    m_controller = controller;
    if (!controller)
        return;
    const auto read = [this] {
        if (!m_controller)
            return;
        setWaiting(m_controller->state() == SessionState::waitingPermission);
        setQuestion(m_controller->pendingQuestion().has_value());
    };
    m_followed.append(connect(controller->feed(), &SessionFeed::stateChanged, this, read));
    m_followed.append(connect(controller->feed(), &SessionFeed::pendingQuestionChanged, this, read));
    read();
}

void WorkingLine::setWaiting(bool waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    showTexts();
}

void WorkingLine::setQuestion(bool question)
{
    if (m_question == question)
        return;
    m_question = question;
    showTexts();
}

QString WorkingLine::statusText() const
{
    return m_status->text();
}

QString WorkingLine::elapsedText() const
{
    return m_elapsed->text();
}

double WorkingLine::starAngle() const
{
    return m_star->angle;
}

std::chrono::milliseconds WorkingLine::sinceStart() const
{
    if (m_heldAt)
        return *m_heldAt;
    return m_started ? m_clock->now() - *m_started : 0ms;
}

void WorkingLine::setHeld(bool held)
{
    if (held == m_heldAt.has_value())
        return;
    if (held) {
        m_heldAt = sinceStart();
        stop();
        showTexts();
        return;
    }
    m_heldAt.reset();
    if (isVisible())
        start();
}

void WorkingLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void WorkingLine::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stop();
    // Hidden by its owner (the agent stopped, the tab went to the back): the next showing counts
    // from 0. A minimised window only pauses the timers.
    if (!event->spontaneous()) {
        m_started.reset();
        if (m_heldAt)
            m_heldAt = 0ms;
    }
}

void WorkingLine::start()
{
    if (!m_started)
        m_started = m_clock->now();
    showTexts();
    if (m_heldAt)
        return;
    tickStar();
    tickText();
}

void WorkingLine::stop()
{
    m_starTick.reset();
    m_textTick.reset();
}

void WorkingLine::tickText()
{
    showTexts();
    // The next whole second since the start.
    const qint64 into = sinceStart().count() % 1000;
    const std::chrono::milliseconds wait{into < 0 ? -into : 1000 - into};
    m_textTick = m_clock->schedule(wait, [this] { tickText(); });
}

void WorkingLine::tickStar()
{
    const double angle = WorkingStar::angle(m_clock->now());
    if (angle != m_star->angle) {
        m_star->angle = angle;
        m_star->update();
    }
    m_starTick = m_clock->schedule(kStarStep, [this] { tickStar(); });
}

void WorkingLine::showTexts()
{
    const qint64 s = WorkingText::seconds(sinceStart());
    const QString status = WorkingText::status(m_waiting, m_question, s);
    const QString elapsed = WorkingText::elapsed(s);
    if (m_status->text() != status)
        m_status->setText(status);
    if (m_elapsed->text() != elapsed)
        m_elapsed->setText(elapsed);
}

void WorkingLine::paintTokens()
{
    const Tokens tokens = Theme::tokens();
    // Text as well: under a parent whose background role is Base a label draws with Text.
    QPalette status = m_status->palette();
    status.setColor(QPalette::WindowText, tokens.accentInk);
    status.setColor(QPalette::Text, tokens.accentInk);
    m_status->setPalette(status);
    QPalette elapsed = m_elapsed->palette();
    elapsed.setColor(QPalette::WindowText, tokens.tertiary);
    elapsed.setColor(QPalette::Text, tokens.tertiary);
    m_elapsed->setPalette(elapsed);
    m_star->ink = tokens.accentInk;
    m_star->update();
}

} // namespace zuvex
