/*
 * Draws a small button of glyph, caption and pulsing dot that follows the feed's list of
 * sub-agents. Three agent signals of the feed lead to refresh, which rebuilds the caption, the
 * dot's visibility and the fixed width together; paintEvent then only draws the stored caption.
 * The horizontal sums in refresh, sizeHint and paintEvent repeat one another and have to change
 * together, or dot and text drift apart.
 */
#include "App/Session/AgentsButton.h"

#include "App/Kit/Look.h"
#include "App/Kit/PulseDot.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "ZuvexCore/Live/SessionFeed.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int kPadding = 6;
constexpr int kSpacing = 5;
constexpr int kHeight = 26;
constexpr int kDot = 20;

} // namespace

AgentsButton::AgentsButton(SessionFeed* feed, QWidget* parent)
    : QAbstractButton(parent), m_feed(feed), m_dot(new PulseDot(Theme::tokens().ok, true, this))
{
    setObjectName(u"agentsButton"_s);
    setToolTip(helpText());
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    for (auto signal : {&SessionFeed::agentsAppended, &SessionFeed::agentsReplaced, &SessionFeed::agentsRemoved})
        connect(feed, signal, this, &AgentsButton::refresh);
    refresh();
    // The dot keeps the colour it was given, so it is handed the token again here; the glyph and
    // caption read theirs at each paint.
    Look::follow(this, [this] { m_dot->setColor(Theme::tokens().ok); });
}

qsizetype AgentsButton::activeCount(const QList<SubagentRun>& agents, const QDateTime& now)
{
    qsizetype active = 0;
    for (const SubagentRun& run : agents)
        active += run.isActive(now) ? 1 : 0;
    return active;
}

QString AgentsButton::text(const QList<SubagentRun>& agents, const QDateTime& now)
{
    if (agents.isEmpty())
        return QString();
    const qsizetype active = activeCount(agents, now);
    if (active == 0)
        return u"Агенты: "_s + QString::number(agents.size()) + u" за разговор"_s;
    return u"Агенты · "_s + QString::number(active);
}

QString AgentsButton::helpText()
{
    return u"Карта агентов: кто работает, сколько и что сделал"_s;
}

void AgentsButton::refresh()
{
    // A feed that is gone counts as an empty list, which empties the caption and hides the button.
    const QList<SubagentRun> agents = m_feed ? m_feed->agents() : QList<SubagentRun>();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_text = text(agents, now);
    setAccessibleName(m_text);
    const bool active = activeCount(agents, now) > 0;
    // Goes before the width is set, because sizeHint adds room for the dot only when it is shown.
    m_dot->setVisible(active);
    setVisible(!m_text.isEmpty());
    setFixedWidth(sizeHint().width());
    const QFontMetricsF symbol(symbolFont(Theme::captionSize + 2));
    const QFontMetricsF caption(Theme::font(Theme::captionSize));
    const qreal x = kPadding + symbol.horizontalAdvance(symbolGlyph(u"point.3.connected.trianglepath.dotted")) + kSpacing
        + caption.horizontalAdvance(m_text) + kSpacing;
    // The dot's box is 20 wide but the width counts only 8 for it, so the box starts 6 to the left
    // of x and its middle 8 pixels begin at x. The other 6 on the right fall into the padding.
    m_dot->setGeometry(int(x) - (kDot - 8) / 2, (kHeight - kDot) / 2, kDot, kDot);
    update();
}

QSize AgentsButton::sizeHint() const
{
    const QFontMetricsF symbol(symbolFont(Theme::captionSize + 2));
    const QFontMetricsF caption(Theme::font(Theme::captionSize));
    qreal width = kPadding + symbol.horizontalAdvance(symbolGlyph(u"point.3.connected.trianglepath.dotted")) + kSpacing
        + caption.horizontalAdvance(m_text) + kPadding;
    // isVisibleTo asks about the dot's own flag; isVisible would be false while the button itself
    // is still hidden, and the width would come out 13 too small.
    if (m_dot->isVisibleTo(const_cast<AgentsButton*>(this)))
        width += kSpacing + 8;
    return {int(std::ceil(width)), kHeight};
}

void AgentsButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Tokens tokens = Theme::tokens();
    const QFont symbol = symbolFont(Theme::captionSize + 2);
    const QFont caption = Theme::font(Theme::captionSize);
    const QString glyph = symbolGlyph(u"point.3.connected.trianglepath.dotted");
    p.setPen(tokens.secondary);
    p.setFont(symbol);
    const QFontMetricsF symbolMetrics(symbol);
    p.drawText(QPointF(kPadding, (kHeight - symbolMetrics.height()) / 2 + symbolMetrics.ascent()), glyph);
    p.setFont(caption);
    const QFontMetricsF captionMetrics(caption);
    p.drawText(QPointF(kPadding + symbolMetrics.horizontalAdvance(glyph) + kSpacing,
                       (kHeight - captionMetrics.height()) / 2 + captionMetrics.ascent()),
               m_text);
}

} // namespace zuvex
