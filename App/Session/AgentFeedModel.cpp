/*
 * Presents one sub-agent's run as feed rows: the rows of an inner SessionFeedModel, framed by a
 * header, an optional waiting line and an optional report, which the painters defined here draw. A
 * cached Shape (run found, waiting, report shown) decides which framing rows exist, and indexes
 * are translated through it. Changes in the inner model or in the feed's agents first recompute
 * that shape. If it differs, the whole model resets; otherwise the change is passed on with its
 * index shifted past the framing rows.
 */
#include "App/Session/AgentFeedModel.h"

#include "App/Kit/FeedRichText.h"
#include "App/Kit/PulseDot.h"
#include "App/Kit/Symbols.h"
#include "App/Session/AgentText.h"
#include "App/Session/AgentsSheetText.h"
#include "App/Session/FeedRowPainters.h"
#include "App/Session/SessionFeedModel.h"
#include "ZuvexCore/Live/SessionFeed.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

using namespace FeedPaint;

// Ids of the page's own rows; a feed row id never starts with a control character.
const QString kHeaderId = u"\u0001header"_s;
const QString kWaitingId = u"\u0001waiting"_s;
const QString kReportId = u"\u0001report"_s;
const QString kMissingId = u"\u0001missing"_s;

QDateTime nowOf(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Shares ownership of the look, so a painter keeps the one it was built with even after setLook()
// has put another in the model.
class OwnPainter : public FeedRowPainter
{
public:
    explicit OwnPainter(std::shared_ptr<const FeedLook> look) : m_look(std::move(look)) {}

protected:
    const FeedLook& look() const { return *m_look; }
    std::shared_ptr<const FeedLook> m_look;
};

//! The run's status, figures and, behind a disclosure, the task it was given.
class HeaderPainter final : public OwnPainter
{
public:
    // The prompt opens only if the page also shows one for this run, whatever the row state says.
    // `look` has been moved into the base by the time m_prompt is initialised, hence this->look().
    HeaderPainter(const SubagentRun& run, bool promptOpen, std::shared_ptr<const FeedLook> look)
        : OwnPainter(std::move(look)), m_run(run), m_open(promptOpen && AgentFeedPage::showsPrompt(run)),
          m_prompt(textStyle(this->look(), this->look().sizes.thinking(), this->look().secondary))
    {
        if (m_open)
            m_prompt.setPlain(run.prompt);
    }

    // Stacks the status line, the figures and, if the run shows a prompt, the disclosure and the
    // open text. With a 16 px status line and 14 px figures, the figures start at 22 and end at
    // 36, and the disclosure starts at 42. paint(), partAt() and textOrigin() read the positions
    // stored here, so layout() has to run before them.
    qreal layout(qreal width) override
    {
        m_width = width;
        m_lineHeight = std::max(QFontMetricsF(statusFont()).height(), QFontMetricsF(look().font(Theme::bodySize)).height());
        m_metaTop = m_lineHeight + 6;
        qreal y = m_metaTop + QFontMetricsF(look().monospace(11.5)).height();
        // An invalid rectangle stands for "no disclosure"; paint() and partAt() test for it.
        m_disclosure = QRectF();
        if (AgentFeedPage::showsPrompt(m_run)) {
            const QFontMetricsF callout(look().font(FeedLook::calloutSize));
            const qreal titleWidth = callout.horizontalAdvance(AgentFeedPage::promptTitle());
            m_disclosure = QRectF(0, y + 6, 18 + titleWidth + 4, callout.height());
            y = m_disclosure.bottom();
            if (m_open) {
                m_promptTop = y + 4;
                // The text wraps at the row's width, capped at Step::maxContent and never below
                // 40, so a row 10 wide still lays its prompt out at 40.
                y = m_promptTop + m_prompt.layout(std::max<qreal>(40, std::min(width, Step::maxContent)));
            }
        }
        return y + 4;
    }

    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        // One instant serves the dot, the status word and the figures, so they can't disagree
        // within a paint.
        const QDateTime now = nowOf(state.nowMs);
        const bool silent = AgentCard::silentDot(m_run, now);
        const QColor dot = toneColor(look(), silent ? AgentTone::silent : agentStatusColor(m_run.status));
        PulseDot::paint(painter, QPointF(4, m_lineHeight / 2), dot, AgentCard::pulses(m_run, now),
                        double(state.nowMs) / 1000.0 - 978307200.0);
        qreal x = 8 + 8;
        const QFont status = statusFont();
        const QFont body = look().font(Theme::bodySize);
        // Centres a smaller font in the shared line: a 16 px font in a 20 px line is drawn from y
        // 2.
        const auto centred = [&](const QFont& font) { return (m_lineHeight - QFontMetricsF(font).height()) / 2; };
        const QString word = agentStatusWord(m_run, now);
        drawLine(painter, status, look().primary, QPointF(x, centred(status)), word);
        x += QFontMetricsF(status).horizontalAdvance(word);
        // An empty part is skipped together with its gap. x advances by the full text width even
        // when the drawing was limited, so after a type too long for the line the model part is
        // left with width 0.
        for (const auto& [text, color] : {std::pair{AgentFeedPage::typePart(m_run), look().secondary},
                                          std::pair{AgentFeedPage::modelPart(m_run), look().tertiary}}) {
            if (text.isEmpty())
                continue;
            x += 8;
            drawLine(painter, body, color, QPointF(x, centred(body)), text, std::max<qreal>(0, m_width - x));
            x += QFontMetricsF(body).horizontalAdvance(text);
        }
        drawLine(painter, look().monospace(11.5), look().tertiary, QPointF(0, m_metaTop), agentMetaText(m_run, now),
                 m_width);
        if (m_disclosure.isValid()) {
            const QFont symbol = symbolFont(FeedLook::calloutSize + 2);
            const QString glyph = symbolGlyph(m_open ? u"chevron.down" : u"chevron.right");
            const QFontMetricsF symbolMetrics(symbol);
            // Part 1 is the number partAt() gives the disclosure.
            const QColor titleColor = state.hoveredPart == 1 ? look().primary : look().secondary;
            drawLine(painter, symbol, look().secondary,
                     QPointF(0, m_disclosure.top() + (m_disclosure.height() - symbolMetrics.height()) / 2), glyph);
            drawLine(painter, look().font(FeedLook::calloutSize), titleColor, QPointF(18, m_disclosure.top()),
                     AgentFeedPage::promptTitle());
        }
        if (m_open)
            paintDocument(painter, m_prompt.document(), textOrigin(0), state, 0, look().secondary);
    }

    // The open prompt is this row's only text; its index 0 is also what paint() passes to
    // paintDocument().
    int textCount() const override { return m_open ? 1 : 0; }
    const QTextDocument* text(int) const override { return m_prompt.document(); }
    QPointF textOrigin(int) const override { return {0, m_promptTop}; }
    QString copyAllText() const override { return m_open ? m_run.prompt : QString(); }

    // Toggles the same RowState bit that AgentFeedModel::painter() tests when it builds this
    // header.
    std::optional<FeedRowAction> actionAt(QPointF point) const override
    {
        if (partAt(point) != 1)
            return std::nullopt;
        return FeedRowAction{FeedRowAction::Kind::toggle, RowState::promptOpen, {}, {}, 1};
    }
    // The hit area reaches 2 px beyond the disclosure at the sides and 3 px above and below; -1
    // means no part.
    int partAt(QPointF point) const override
    {
        return m_disclosure.isValid() && m_disclosure.adjusted(-2, -3, 2, 3).contains(point) ? 1 : -1;
    }
    bool animates(qint64 nowMs) const override { return m_run.isActive(nowOf(nowMs)); }
    // Fixed guesses for a closed header, because AgentFeedModel::estimate() asks a painter built
    // with state 0.
    qreal estimate(qreal) const override { return AgentFeedPage::showsPrompt(m_run) ? 64 : 40; }
    // A closed prompt was never given its text, so there is nothing left to grow.
    bool pending() const override { return m_open && m_prompt.pending(); }
    bool grow(const QDeadlineTimer& deadline) override { return m_open && m_prompt.grow(deadline); }

private:
    QFont statusFont() const { return look().font(FeedLook::calloutSize, QFont::DemiBold); }

    SubagentRun m_run;
    bool m_open;
    FeedRichText m_prompt;
    qreal m_width = 0;
    qreal m_lineHeight = 0;
    qreal m_metaTop = 0;
    qreal m_promptTop = 0;
    QRectF m_disclosure;
};

//! One line of text: the waiting line, or the page of a run the chat does not hold.
class LinePainter final : public OwnPainter
{
public:
    LinePainter(QString text, double size, std::shared_ptr<const FeedLook> look)
        : OwnPainter(std::move(look)), m_text(std::move(text)), m_size(size)
    {
    }

    // The height comes from the font alone, as the text is drawn as a single line; the width is
    // kept to limit it in paint().
    qreal layout(qreal width) override
    {
        m_width = width;
        return QFontMetricsF(look().font(m_size)).height();
    }
    void paint(QPainter& painter, const FeedPaintState&) const override
    {
        drawLine(painter, look().font(m_size), look().secondary, QPointF(0, 0), m_text, m_width);
    }
    qreal estimate(qreal) const override { return m_size * 1.3; }

private:
    QString m_text;
    double m_size;
    qreal m_width = 0;
};

//! The run's final report as Markdown on a faint card.
class ReportPainter final : public OwnPainter
{
public:
    // The Markdown source is kept beside the laid-out text because copyAllText() and estimate()
    // need it.
    ReportPainter(const QString& report, std::shared_ptr<const FeedLook> look)
        : OwnPainter(std::move(look)), m_source(report),
          m_text(textStyle(this->look(), this->look().sizes.message(), this->look().primary))
    {
        m_text.setMarkdown(report, false);
    }

    qreal layout(qreal width) override
    {
        // The width comes first because the text wraps inside it, 12 px in from each side; the
        // height follows from the text. With a 16 px title the text starts at 12 + 16 + 6 = 34,
        // and 100 px of text make a card 34 + 100 + 12 = 146 high.
        m_box = QRectF(0, 0, std::min(width, Step::maxContent), 0);
        m_textTop = 12 + QFontMetricsF(titleFont()).height() + 6;
        m_box.setHeight(m_textTop + m_text.layout(std::max<qreal>(40, m_box.width() - 24)) + 12);
        return m_box.height();
    }

    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(m_box, 10, 10);
        painter.fillPath(card, look().faint);
        drawLine(painter, titleFont(), look().primary, QPointF(12, 12), AgentFeedPage::reportTitle());
        paintDocument(painter, m_text.document(), textOrigin(0), state, 0, look().primary);
    }

    int textCount() const override { return 1; }
    const QTextDocument* text(int) const override { return m_text.document(); }
    QPointF textOrigin(int) const override { return {12, m_textTop}; }
    QString copyAllText() const override { return m_source; }
    // Borrows the estimate of an assistant message with the same text, 24 narrower for the side
    // padding. The added 50 covers the 30 px of vertical padding and gaps and leaves 20 for the
    // title.
    qreal estimate(qreal width) const override
    {
        return FeedRowPainters::estimate(FeedRow(FeedRow::Assistant{{}, m_source, {}, false}), nullptr, width - 24,
                                         look())
            + 50;
    }
    bool pending() const override { return m_text.pending(); }
    bool grow(const QDeadlineTimer& deadline) override { return m_text.grow(deadline); }

private:
    QFont titleFont() const { return look().font(FeedLook::calloutSize, QFont::DemiBold); }

    QString m_source;
    FeedRichText m_text;
    QRectF m_box;
    qreal m_textTop = 0;
};

} // namespace

// The inner model reads m_agentId, not the parameter, which has already been moved from; this
// relies on m_agentId being declared before m_rows.
AgentFeedModel::AgentFeedModel(SessionFeed* feed, QString agentId, QObject* parent)
    : FeedViewModel(parent), m_feed(feed), m_agentId(std::move(agentId)),
      m_rows(new SessionFeedModel(feed, m_agentId, Clock::system(), this)), m_look(std::make_shared<FeedLook>())
{
    m_shape = shapeNow();
    // A changed shape has already caused a reset, which covers the insertion, so nothing more is
    // sent. Otherwise the index moves past the framing rows: without a waiting line, inner row 3
    // is row 4 here. While the run isn't found the page is a single row and inner changes stay
    // hidden.
    connect(m_rows, &FeedViewModel::rowsInserted, this, [this](qsizetype first, qsizetype count) {
        if (!reshape() && m_shape.found)
            Q_EMIT rowsInserted(firstRow() + first, count);
    });
    connect(m_rows, &FeedViewModel::rowsChanged, this, [this](qsizetype first, qsizetype count) {
        if (!reshape() && m_shape.found)
            Q_EMIT rowsChanged(firstRow() + first, count);
    });
    connect(m_rows, &FeedViewModel::rowsRemoved, this, [this](qsizetype first, qsizetype count) {
        if (!reshape() && m_shape.found)
            Q_EMIT rowsRemoved(firstRow() + first, count);
    });
    // The shape is taken before the signal, so a listener that calls count() during the reset gets
    // the new layout.
    connect(m_rows, &FeedViewModel::reset, this, [this] {
        m_shape = shapeNow();
        Q_EMIT reset();
    });
    connect(m_rows, &FeedViewModel::rowsSettled, this, &FeedViewModel::rowsSettled);
    connect(feed, &SessionFeed::agentsAppended, this, &AgentFeedModel::onAgentsChanged);
    connect(feed, &SessionFeed::agentsReplaced, this, &AgentFeedModel::onAgentsChanged);
    connect(feed, &SessionFeed::agentsRemoved, this, [this] {
        m_shape = shapeNow();
        Q_EMIT reset();
    });
}

AgentFeedModel::~AgentFeedModel() = default;

bool AgentFeedModel::rowsComing() const
{
    return m_rows->rowsComing();
}

void AgentFeedModel::setLook(FeedLook look)
{
    // Has to be stored before the inner model gets its look: the reset that follows can make the
    // view ask painter() for new painters at once. The copy comes first because `look` is moved
    // away below.
    m_look = std::make_shared<const FeedLook>(look);
    // The rows' model resets, and with it this one.
    m_rows->setLook(std::move(look));
}

// Also null once the feed is destroyed. The pointer leads into the feed's list, so use it at once
// and don't keep it across feed changes.
const SubagentRun* AgentFeedModel::run() const
{
    if (!m_feed)
        return nullptr;
    const auto it = m_feed->agentIndex().constFind(m_agentId);
    return it == m_feed->agentIndex().constEnd() ? nullptr : &m_feed->agents()[*it];
}

// A snapshot: the waiting flag depends on the current time as well as on the run and its row
// count. Index calculations use the cached m_shape, so they stay in step with what the view was
// last told. A missing run leaves all three flags false.
AgentFeedModel::Shape AgentFeedModel::shapeNow() const
{
    const SubagentRun* r = run();
    if (!r)
        return {};
    return {true, AgentFeedPage::waits(*r, m_rows->count(), QDateTime::currentDateTimeUtc()),
            AgentFeedPage::showsReport(*r)};
}

// Callers may pass on their own change only when this returns false. When the waiting line goes,
// for example, firstRow() drops from 2 to 1, so indexes from before the reset no longer fit.
bool AgentFeedModel::reshape()
{
    const Shape shape = shapeNow();
    if (shape == m_shape)
        return false;
    // The page's own rows come and go rarely (the first row, the report): the view starts over.
    m_shape = shape;
    Q_EMIT reset();
    return true;
}

// `first` and `count` are positions in the feed's agent list, not rows here: first 2 with count 3
// covers agents 2 to 4. Changes to other runs are ignored.
void AgentFeedModel::onAgentsChanged(qsizetype first, qsizetype count)
{
    if (reshape() || !m_shape.found)
        return;
    const auto it = m_feed->agentIndex().constFind(m_agentId);
    if (it == m_feed->agentIndex().constEnd() || *it < first || *it >= first + count)
        return;
    // The header and the report are the framing rows built from the run's data. The waiting line's
    // text is fixed and needs no notice.
    Q_EMIT rowsChanged(0, 1);
    if (m_shape.report)
        Q_EMIT rowsChanged(this->count() - 1, 1);
}

// With five inner rows, a report and no waiting line this is 1 + 5 + 1 = 7.
qsizetype AgentFeedModel::count() const
{
    if (!m_shape.found)
        return 1;
    return firstRow() + m_rows->count() + (m_shape.report ? 1 : 0);
}

// Expects an index from 0 to count() - 1; whatever lies past the inner rows counts as the report.
// In the seven-row case, 0 is the header, 1 to 5 are inner rows and 6 is the report.
AgentFeedModel::Part AgentFeedModel::part(qsizetype index) const
{
    if (!m_shape.found)
        return Part::missing;
    if (index == 0)
        return Part::header;
    if (m_shape.waiting && index == 1)
        return Part::waiting;
    if (index - firstRow() < m_rows->count())
        return Part::row;
    return Part::report;
}

// Inner ids pass through unchanged; AgentFeedView relies on that when it emits open() with the id
// of an activated card.
QString AgentFeedModel::rowId(qsizetype index) const
{
    switch (part(index)) {
    case Part::header: return kHeaderId;
    case Part::waiting: return kWaitingId;
    case Part::row: return m_rows->rowId(index - firstRow());
    case Part::report: return kReportId;
    case Part::missing: return kMissingId;
    }
    return QString();
}

// part() goes by the cached shape while run() asks the feed now, so the two can differ. A header
// or report whose data is gone falls through to the missing line instead of returning null.
std::unique_ptr<FeedRowPainter> AgentFeedModel::painter(qsizetype index, quint32 state) const
{
    const SubagentRun* r = run();
    switch (part(index)) {
    case Part::header:
        if (r)
            return std::make_unique<HeaderPainter>(*r, state & RowState::promptOpen, m_look);
        break;
    case Part::waiting:
        return std::make_unique<LinePainter>(AgentFeedPage::waitingText(), FeedLook::calloutSize, m_look);
    case Part::row: return m_rows->painter(index - firstRow(), state);
    case Part::report:
        if (r && r->report)
            return std::make_unique<ReportPainter>(*r->report, m_look);
        break;
    case Part::missing: break;
    }
    return std::make_unique<LinePainter>(AgentFeedPage::missingText(), Theme::bodySize, m_look);
}

// Just the inner rows can update a painter in place. The painters above hold copies of their data,
// so new data needs a new painter.
bool AgentFeedModel::refresh(FeedRowPainter& painter, qsizetype index) const
{
    return part(index) == Part::row && m_rows->refresh(painter, index - firstRow());
}

qreal AgentFeedModel::estimate(qsizetype index, qreal width) const
{
    if (part(index) == Part::row)
        return m_rows->estimate(index - firstRow(), width);
    // Builds a painter only to ask its estimate; state 0 means the prompt is closed.
    return painter(index, 0)->estimate(width);
}

} // namespace zuvex
