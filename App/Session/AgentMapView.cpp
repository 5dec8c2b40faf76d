/*
 * Shows a chat's agents as a scrolling column: a header text, the chat's own row and one button
 * per sub-agent, indented by depth. sync() matches the rows to the controller's runs by id,
 * reusing widgets, then refreshes the chat's row through syncMain() and the header through
 * onTick(). While a run is active, a one-second timer repeats onTick(), so texts that depend on
 * the time move on without a feed signal; it stops when none is.
 */
#include "App/Session/AgentMapView.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/PulseDot.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"
#include "App/Session/AgentText.h"
#include "App/Session/AgentsSheetText.h"
#include "App/Session/FeedLook.h"
#include "App/Session/FeedRowPainters.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Side of the square dot widget. The rows reserve 8 px for the dot and centre this larger box on
// that space.
constexpr int kDotBox = 20;

// Built anew at each call, so a repaint picks up the current palette and stored accent without a
// cache to clear.
FeedLook lookOf(const QWidget* widget)
{
    return FeedLook::of(widget->palette(), Theme::storedAccent());
}

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

QFont metaFont()
{
    return Theme::monospace(11.5);
}

} // namespace

// ---- the chat's own row

MainAgentRow::MainAgentRow(QWidget* parent) : QWidget(parent), m_dot(new PulseDot(QColor(), false, this))
{
    setObjectName(u"mainAgentRow"_s);
    m_dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An idle placeholder until AgentMapView::syncMain() supplies the real state.
    setState(false, mainAgentText(std::nullopt, std::nullopt));
}

// Both values are kept so that changeEvent() can apply them again under a new palette; the dot
// holds its own colour and has to be given the new one.
void MainAgentRow::setState(bool working, const QString& text)
{
    m_working = working;
    m_text = text;
    setAccessibleName(u"Этот разговор"_s);
    setAccessibleDescription(text);
    const FeedLook look = lookOf(this);
    m_dot->setColor(FeedPaint::toneColor(look, agentStatusColor(working ? SubagentRun::Status::running
                                                             : SubagentRun::Status::done)));
    m_dot->setAlive(working);
    updateGeometry();
    update();
}

// With a 16 px title and 14 px figures this is 9 + 16 + 2 + 14 + 9 = 50. The fixed vertical policy
// makes it the row's height.
QSize MainAgentRow::sizeHint() const
{
    const qreal height = 9 + QFontMetricsF(Theme::font(Theme::calloutSize, QFont::DemiBold)).height() + 2
        + QFontMetricsF(metaFont()).height() + 9;
    return {200, int(std::ceil(height))};
}

void MainAgentRow::placeDot()
{
    // Centres the box at x 16, the middle of the reserved 8 px after the 12 px margin, so its left
    // edge is 12 + 4 - 10 = 6. In a row 50 high its top is 25 - 10 = 15.
    m_dot->setGeometry(12 + 4 - kDotBox / 2, height() / 2 - kDotBox / 2, kDotBox, kDotBox);
}

void MainAgentRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDot();
}

void MainAgentRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        setState(m_working, m_text);
}

void MainAgentRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const FeedLook look = lookOf(this);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(box, look.surface);
    const QFont title = Theme::font(Theme::calloutSize, QFont::DemiBold);
    // Margin, dot and gap: the text starts at 30.
    const qreal x = 12 + 8 + 10;
    const qreal titleHeight = QFontMetricsF(title).height();
    const qreal top = (height() - titleHeight - 2 - QFontMetricsF(metaFont()).height()) / 2;
    FeedPaint::drawLine(p, title, look.primary, QPointF(x, top), u"Этот разговор"_s, width() - x - 12);
    FeedPaint::drawLine(p, metaFont(), look.tertiary, QPointF(x, top + titleHeight + 2), m_text, width() - x - 12);
}

// ---- a sub-agent's row

AgentMapRow::AgentMapRow(const SubagentRun& run, QWidget* parent)
    : QAbstractButton(parent), m_run(run), m_dot(new PulseDot(QColor(), false, this))
{
    setObjectName(u"agentRow"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The dot lies on top of the button; this lets a press on it count as a press on the row.
    m_dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    // m_run already equals `run`, so this call only sets the dot and the accessible texts; the
    // first resize event places the dot.
    setRun(run);
}

// The depth is compared before m_run is overwritten. A new depth moves the card's left edge
// without resizing the widget, so Qt sends no resize event and the dot has to be placed by hand.
void AgentMapRow::setRun(const SubagentRun& run)
{
    const bool moved = run.depth != m_run.depth;
    m_run = run;
    restyle();
    if (moved)
        resizeEvent(nullptr);
}

void AgentMapRow::tick()
{
    restyle();
}

// Refreshes what depends on the clock as well as on the run, which is why tick() needs nothing
// more. One instant is used throughout, so the dot and the accessible texts agree.
void AgentMapRow::restyle()
{
    const QDateTime at = now();
    const bool silent = AgentCard::silentDot(m_run, at);
    m_dot->setColor(FeedPaint::toneColor(lookOf(this), silent ? AgentTone::silent : agentStatusColor(m_run.status)));
    m_dot->setAlive(AgentCard::pulses(m_run, at));
    setAccessibleName(m_run.title + u", "_s + agentStatusWord(m_run, at));
    setAccessibleDescription(agentMetaText(m_run, at));
    update();
}

// The title and the status word share the first line, so the taller font sets its height;
// sizeHint() and paintEvent() both build on it.
qreal AgentMapRow::lineHeight() const
{
    return std::max(QFontMetricsF(Theme::font(Theme::calloutSize, QFont::Medium)).height(),
                    QFontMetricsF(Theme::font(Theme::captionSize)).height());
}

// The part right of the tree indent: with an indent of 40 in a row 300 wide, from 40 to 300. A row
// narrower than its indent gets width 0, not a negative one.
QRectF AgentMapRow::card() const
{
    const qreal indent = AgentMapIndent::card(m_run.depth);
    return QRectF(indent, 0, std::max<qreal>(0, width() - indent), height());
}

QSize AgentMapRow::sizeHint() const
{
    const qreal height = 8 + lineHeight() + 2 + QFontMetricsF(metaFont()).height() + 8;
    return {int(AgentMapIndent::card(m_run.depth)) + 200, int(std::ceil(height))};
}

// The connector area left of the card doesn't react to clicks.
bool AgentMapRow::hitButton(const QPoint& pos) const
{
    return card().contains(pos);
}

void AgentMapRow::resizeEvent(QResizeEvent* event)
{
    // setRun() passes null to place the dot again without a real resize.
    if (event)
        QAbstractButton::resizeEvent(event);
    const QRectF c = card();
    // The dot stays by the first line instead of the row's middle: for a card starting at 40 the
    // box is at x 40 + 12 + 4 - 10 = 46 and y 8 + 5 + 4 - 10 = 7.
    m_dot->setGeometry(int(c.left()) + 12 + 4 - kDotBox / 2, 8 + 5 + 4 - kDotBox / 2, kDotBox, kDotBox);
}

void AgentMapRow::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void AgentMapRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const FeedLook look = lookOf(this);
    const QDateTime at = now();

    // The tree connector in front of the card.
    const qreal line = AgentMapIndent::connector(m_run.depth);
    p.fillRect(QRectF(line, 0, 1, height()), look.line);
    // Rounded down so the 1 px line falls on a whole pixel: a height of 45 gives y 22.
    p.fillRect(QRectF(line, std::floor(height() / 2.0), 10, 1), look.line);

    const QRectF c = card();
    QPainterPath box;
    // Half a pixel inwards, so the 1 px border lies wholly inside the card.
    box.addRoundedRect(c.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(box, look.faint);
    p.setPen(QPen(AgentCard::accentBorder(m_run, at) ? FeedPaint::faded(look.accent, 0.55) : look.line, 1));
    p.drawPath(box);
    if (hasFocus())
        drawFocusRing(p, c, 10.5);

    const qreal x = c.left() + 12 + 8 + 10;
    const qreal right = c.right() - 12;
    const qreal lh = lineHeight();
    const QFont caption = Theme::font(Theme::captionSize);
    const QFontMetricsF captionMetrics(caption);
    const QString status = agentStatusWord(m_run, at);
    // The status is measured and drawn first because the title and type share what it leaves.
    const qreal statusWidth = captionMetrics.horizontalAdvance(status);
    FeedPaint::drawLine(p, caption, look.secondary, QPointF(right - statusWidth, 8 + (lh - captionMetrics.height()) / 2),
                        status);
    const QFont title = Theme::font(Theme::calloutSize, QFont::Medium);
    const QFontMetricsF titleMetrics(title);
    const QString type = AgentCard::typeText(m_run);
    const QFont typeFont = Theme::font(Theme::caption2Size);
    const QFontMetricsF typeMetrics(typeFont);
    const qreal typeWidth = type.isEmpty() ? 0 : typeMetrics.horizontalAdvance(type);
    // Say x is 70, right is 288 and the status is 50 wide: the room is 162. A type 40 wide leaves
    // the title 162 - 46 = 116. A type 140 wide would leave 16, so the title gets its minimum of
    // 40 and the type is limited instead.
    const qreal room = std::max<qreal>(0, right - statusWidth - 6 - x);
    // The title gives way first, then the type; the status word stays whole.
    const qreal titleRoom = std::max<qreal>(std::min<qreal>(room, 40), room - (typeWidth ? typeWidth + 6 : 0));
    const QString shownTitle = titleMetrics.elidedText(m_run.title, Qt::ElideRight, titleRoom);
    FeedPaint::drawLine(p, title, look.primary, QPointF(x, 8 + (lh - titleMetrics.height()) / 2), shownTitle);
    if (!type.isEmpty()) {
        // Placed after the title as shown, not after its room, so a short title keeps its type
        // close by.
        const qreal typeX = x + titleMetrics.horizontalAdvance(shownTitle) + 6;
        FeedPaint::drawLine(p, typeFont, look.tertiary, QPointF(typeX, 8 + (lh - typeMetrics.height()) / 2), type,
                            std::max<qreal>(0, right - statusWidth - 6 - typeX));
    }
    FeedPaint::drawLine(p, metaFont(), look.tertiary, QPointF(x, 8 + lh + 2), agentMetaText(m_run, at),
                        std::max<qreal>(0, right - x));
}

// ---- the map

AgentMapView::AgentMapView(SessionController* controller, QWidget* parent)
    : QScrollArea(parent), m_controller(controller), m_content(new QWidget), m_layout(new QVBoxLayout(m_content)),
      m_header(new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, m_content)), m_main(new MainAgentRow(m_content))
{
    setObjectName(u"agentMap"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setObjectName(u"agentMapContent"_s);
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(8);
    m_header->setObjectName(u"agentsHeader"_s);
    m_header->setContentsMargins(0, 0, 0, 6);
    m_layout->addWidget(m_header);
    m_layout->addWidget(m_main);
    // Keeps the rows at the top when the column is shorter than the view; sync() inserts in front
    // of it.
    m_layout->addStretch(1);
    setWidget(m_content);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &AgentMapView::onTick);
    SessionFeed* feed = controller->feed();
    // One slot serves all three signals, since sync() ignores which runs changed and compares the
    // whole list.
    for (auto signal : {&SessionFeed::agentsAppended, &SessionFeed::agentsReplaced, &SessionFeed::agentsRemoved})
        connect(feed, signal, this, &AgentMapView::sync);
    connect(feed, &SessionFeed::stateChanged, this, &AgentMapView::syncMain);
    connect(feed, &SessionFeed::contextChanged, this, &AgentMapView::syncMain);
    connect(controller, &SessionController::sessionChanged, this, &AgentMapView::syncMain);
    sync();
}

QString AgentMapView::headerText() const
{
    return m_header->text();
}

// Walks the layout because the hash has no display order; the cast drops the header, the chat's
// row and the stretch, which has no widget.
QList<AgentMapRow*> AgentMapView::rows() const
{
    QList<AgentMapRow*> out;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto* row = qobject_cast<AgentMapRow*>(m_layout->itemAt(i)->widget()))
            out.append(row);
    return out;
}

void AgentMapView::syncMain()
{
    if (!m_controller)
        return;
    m_main->setState(m_controller->isWorking(), mainAgentText(m_controller->session().model, m_controller->context()));
}

// Moves each reusable row from m_rows to `kept`, so what remains in m_rows belongs to runs that
// are gone. Run ids must be unique for this to work.
void AgentMapView::sync()
{
    if (!m_controller)
        return;
    const QList<SubagentRun>& agents = m_controller->agents();
    QHash<QString, AgentMapRow*> kept;
    for (const SubagentRun& run : agents) {
        AgentMapRow* row = m_rows.take(run.id);
        if (!row) {
            row = new AgentMapRow(run, m_content);
            connect(row, &QAbstractButton::clicked, this, [this, row] { Q_EMIT open(row->run().id); });
        } else if (!(row->run() == run)) {
            row->setRun(run);
        }
        kept.insert(run.id, row);
    }
    for (AgentMapRow* gone : std::as_const(m_rows)) {
        m_layout->removeWidget(gone);
        // deleteLater() keeps the widget alive until the event loop runs again, so it is hidden
        // now.
        gone->hide();
        gone->deleteLater();
    }
    m_rows = kept;
    // The rows in the runs' order, after the header and the chat's own row; the stretch last.
    for (const SubagentRun& run : agents)
        m_layout->removeWidget(m_rows.value(run.id));
    // With the rows taken out, the layout holds the header at 0, the chat's row at 1 and the
    // stretch at 2. Inserting from 2 upwards pushes the stretch behind the last row.
    int at = 2;
    for (const SubagentRun& run : agents) {
        AgentMapRow* row = m_rows.value(run.id);
        m_layout->insertWidget(at++, row);
        row->show();
    }
    syncMain();
    // Also starts or stops the timer to suit the new set of runs.
    onTick();
}

void AgentMapView::onTick()
{
    if (!m_controller)
        return;
    const QDateTime at = now();
    m_header->setText(agentsHeaderText(m_controller->agents(), at));
    bool live = false;
    for (AgentMapRow* row : std::as_const(m_rows)) {
        // Rows whose run is no longer open stay as setRun() last styled them.
        if (row->run().isOpen())
            row->tick();
        live = live || row->run().isActive(at);
    }
    // Starting a running QTimer restarts its interval, so frequent sync() calls would keep putting
    // off the next tick without this check.
    if (live && !m_tick.isActive())
        m_tick.start();
    else if (!live)
        m_tick.stop();
}

} // namespace zuvex
