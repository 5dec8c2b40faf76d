/*
 * Shows a long scrolling list of rows, each drawn by a painter from the model, and lays out only
 * the rows it needs; the others have estimated heights until an idle pass measures them. Heights
 * are kept in m_metrics, their running sums in m_tops and the laid-out painters in m_painters,
 * keyed by row id. Code that changes heights first takes the geometry and an anchor row, then
 * changes the metrics, calls settle to hold the end or the anchor in place, and measures what came
 * into view. Painting only uses layouts that already exist and queues a pass for a missing one.
 */
#include "App/Kit/FeedView.h"

#include "App/Kit/FeedRichText.h"
#include "App/Kit/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace zuvex {

FeedRowPainter::~FeedRowPainter() = default;
FeedViewModel::~FeedViewModel() = default;

namespace {

// The smallest width rowWidth returns. A viewport narrower than its margins would otherwise give
// zero or less, which painters cannot wrap to and resizeEvent divides by.
constexpr qreal kMinWidth = 40;
// A slice of idle measuring, in milliseconds.
constexpr qint64 kIdleSliceMs = 4;
// A slice of writing huge texts, in milliseconds: well within what one event may take.
constexpr qint64 kGrowSliceMs = 12;
// One frame of changes: a row's changes are applied at most this often. Streamed text reads as
// smoothly at 30 frames a second as at 60, for about two thirds of the time.
constexpr qint64 kFrameMs = 33;
// Painters kept beyond the rows near the screen before the cache is trimmed.
constexpr qsizetype kCacheSlack = 8;

// Repaints only when what it shows changes: while an answer streams at the end of a long chat
// its range grows every frame and its thumb stays where it was painted. The range and the value
// change one after the other, so what to show is looked at once both are set.
class FeedScrollBar final : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    // Posts one check to the event loop instead of repainting at once. m_checkQueued absorbs
    // further changes until that check runs, so a new range followed by a new value costs one
    // comparison and at most one repaint.
    void sliderChange(SliderChange change) override
    {
        // A new orientation changes the layout as well as the look, so the base class handles it
        // at once.
        if (change == SliderOrientationChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        if (m_checkQueued)
            return;
        m_checkQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_checkQueued = false;
                // m_painted is empty before the first paint and then equals no Looks, so an early
                // check still reaches the base class. There the call leads to a repaint, whichever
                // change queued the check.
                if (!(looks() == m_painted))
                    QScrollBar::sliderChange(SliderValueChange);
            },
            Qt::QueuedConnection);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // Recorded at paint time, so later checks compare with what is really on screen and not
        // with the last value that was set.
        m_painted = looks();
        QScrollBar::paintEvent(event);
    }

private:
    // What a style draws: the thumb, and the ends that may look disabled when reached.
    struct Looks
    {
        QRect thumb;
        bool enabled = false;
        bool atStart = false;
        bool atEnd = false;
        bool transient = false;
        // A transient bar compares unequal even to itself, so with such a style a check always
        // ends in a repaint. The style may be fading the bar in or out while the thumb stands
        // still.
        bool operator==(const Looks& other) const
        {
            return !transient && !other.transient && thumb == other.thumb && enabled == other.enabled
                && atStart == other.atStart && atEnd == other.atEnd;
        }
    };

    Looks looks() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                isEnabled(), value() == minimum(), value() == maximum(),
                style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this) != 0};
    }

    std::optional<Looks> m_painted;
    bool m_checkQueued = false;
};

// Decides which links a click may open. A link without a scheme, such as "page.html", gives an
// empty scheme and is refused, and lower case makes "HTTPS" equal to "https".
bool allowedLink(const QString& href)
{
    const QString scheme = QUrl(href).scheme().toLower();
    return scheme == "http"_L1 || scheme == "https"_L1 || scheme == "mailto"_L1;
}

} // namespace

FeedView::FeedView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(u"feedView"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new FeedScrollBar(Qt::Vertical, this));
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the viewport before painting, so paintEvent has to
    // fill the whole exposed area itself before it draws rows.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Without tracking, move events come only while a button is held, and the hover handling in
    // viewportEvent needs the others.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(40);

    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &FeedView::idleMeasure);
    m_growTimer.setSingleShot(true);
    connect(&m_growTimer, &QTimer::timeout, this, &FeedView::growRows);
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &FeedView::applyChanges);
    // Started here because onRowsChanged reads the elapsed time before applyChanges has restarted
    // the timer for the first time.
    m_sinceFrame.start();
    m_animationTimer.setInterval(33);
    connect(&m_animationTimer, &QTimer::timeout, this, [this] {
        // Looks only at visible rows that have a painter and makes no new ones. Once none of them
        // animates the timer stops itself; paintEvent starts it again when it draws a row that
        // does.
        const auto [first, last] = visibleRows();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        bool any = false;
        for (qsizetype row = first; row >= 0 && row <= last; ++row) {
            const auto it = m_painters.constFind(m_ids[row]);
            if (it != m_painters.constEnd() && it->painter->animates(now)) {
                any = true;
                updateRows(row, row);
            }
        }
        if (!any)
            m_animationTimer.stop();
    });
    m_autoScroll.setInterval(30);
    connect(&m_autoScroll, &QTimer::timeout, this, &FeedView::autoScrollTick);
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(1500);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copiedRow.clear();
        m_copiedPart = -1;
        viewport()->update();
    });
}

FeedView::~FeedView() = default;

void FeedView::setModel(FeedViewModel* model)
{
    // The old model's signals are cut first, so it can no longer change rows that now belong to
    // another model. A null model is allowed: onReset then leaves the view empty.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &FeedViewModel::rowsInserted, this, &FeedView::onRowsInserted);
        connect(model, &FeedViewModel::rowsChanged, this, &FeedView::onRowsChanged);
        connect(model, &FeedViewModel::rowsRemoved, this, &FeedView::onRowsRemoved);
        connect(model, &FeedViewModel::reset, this, &FeedView::onReset);
        connect(model, &FeedViewModel::rowsSettled, this, &FeedView::scheduleIdleMeasuring);
    }
    m_rowState.clear();
    onReset();
}

void FeedView::setContentMargins(QMargins margins)
{
    m_margins = margins;
    // Side margins change the row width, which the estimates and layouts depend on, so everything
    // is built anew. This also drops the selection.
    onReset();
}

void FeedView::setRowSpacing(qreal spacing)
{
    m_spacing = spacing;
    // Spacing changes where rows stand but not their heights, so the layouts stay valid and only
    // the sums are made again, from the first row on.
    markDirty(0);
    updateScrollRange();
    viewport()->update();
}

void FeedView::setCacheLimit(int limit)
{
    // A negative limit means no fixed number: trimCache then keeps the rows near the screen. Zero
    // is raised to one.
    m_cacheLimit = limit < 0 ? -1 : std::max(1, limit);
    trimCache();
}

void FeedView::setFollowing(bool following)
{
    // Changes the mode and reports it, but does not scroll. A caller that wants the end shown has
    // to move there itself, as jumpToEnd does.
    if (m_scroll.following() == following)
        return;
    m_scroll.setFollowing(following);
    Q_EMIT followingChanged(following);
}

void FeedView::jumpToEnd()
{
    ++m_jumps;
    setFollowing(true);
    if (!m_jumpAnimation) {
        m_jumpAnimation = new QVariantAnimation(this);
        m_jumpAnimation->setDuration(220);
        m_jumpAnimation->setEasingCurve(QEasingCurve::OutCubic);
        m_jumpAnimation->setStartValue(0.0);
        m_jumpAnimation->setEndValue(1.0);
    }
    m_jumpAnimation->stop();
    // Drops the handlers of an earlier jump. They hold the old start offset, and would otherwise
    // run next to the new ones and pull the view to a different place at the same step.
    m_jumpAnimation->disconnect(this);
    const qreal start = scrollOffset();
    // The end is read at every step: rows may grow while the animation runs.
    connect(m_jumpAnimation, &QVariantAnimation::valueChanged, this, [this, start](const QVariant& value) {
        const qreal end = std::max<qreal>(0, contentHeight() - viewport()->height());
        // From 1000 towards an end of 3000, a value of 0.5 gives 2000; if the content has
        // meanwhile grown so that the end is 3400, the same step gives 2200. The offset set here
        // counts as programmatic, so scrollContentsBy does not measure and the next line must.
        setOffset(start + (end - start) * value.toReal());
        measureVisible();
    });
    connect(m_jumpAnimation, &QVariantAnimation::finished, this, [this] {
        // If following was switched off while the animation ran, the view stays where the last
        // step left it.
        if (m_scroll.following())
            scrollToEndNow();
    });
    m_jumpAnimation->start();
}

void FeedView::setRowState(const QString& rowId, quint32 state)
{
    // State zero and no entry mean the same, so zero is removed rather than stored, and setting
    // zero on an unknown row ends here.
    if (m_rowState.value(rowId) == state)
        return;
    if (state)
        m_rowState.insert(rowId, state);
    else
        m_rowState.remove(rowId);
    // The painter carries the state it was made with; a new one is made.
    m_painters.remove(rowId);
    if (!m_model)
        return;
    for (qsizetype row = 0; row < m_ids.size(); ++row) {
        if (m_ids[row] == rowId) {
            // A hidden view lays nothing out. The row gets an estimate, and showEvent measures it
            // if it is on screen by then.
            if (!isVisible()) {
                forget(row);
                break;
            }
            // A toggled part keeps its place on screen, whether or not the feed follows.
            const FeedGeometry before = geometryNow();
            const auto anchor = anchorNow();
            // Both marks of a valid layout are now gone, the painter and the exact flag, so
            // measure cannot return early with the old height.
            m_metrics[row].exact = false;
            measure(row);
            ensurePrefix();
            settle(before, anchor);
            // A part that closes can pull rows without a layout onto the screen; they need one
            // before the next paint.
            measureVisible();
            break;
        }
    }
    viewport()->update();
}

// ---- geometry

qreal FeedView::rowWidth() const
{
    return std::max<qreal>(kMinWidth, viewport()->width() - m_margins.left() - m_margins.right());
}

void FeedView::markDirty(qsizetype from)
{
    // Keeps the lowest changed row, since the sums above it still hold. Whoever changes a height
    // or the number of rows has to call this, or ensurePrefix goes on using old positions.
    m_dirtyFrom = std::min(m_dirtyFrom, from);
}

// Brings m_tops up to date from the first dirty row on. With a top margin of 10, spacing of 8 and
// heights 20 and 30 it holds 10, 38 and 76: one top for each row and a last entry past the end.
// Entry i depends only on rows before i, so a change in row 1 leaves entries 0 and 1 valid.
void FeedView::ensurePrefix() const
{
    const qsizetype n = m_metrics.size();
    if (m_tops.size() != n + 1) {
        m_tops.resize(n + 1);
        m_dirtyFrom = std::min(m_dirtyFrom, qsizetype(0));
    }
    if (m_dirtyFrom > n)
        return;
    qsizetype i = std::max<qsizetype>(0, m_dirtyFrom);
    if (i == 0)
        m_tops[0] = m_margins.top();
    for (; i < n; ++i)
        m_tops[i + 1] = m_tops[i] + m_metrics[i].height + m_spacing;
    // One more than the last index marks the sums as current. Zero would not do, as it means that
    // everything is dirty.
    m_dirtyFrom = n + 1;
}

qreal FeedView::rowTop(qsizetype row) const
{
    ensurePrefix();
    // A row equal to the count is accepted and gives the last entry, the place where a further row
    // would begin.
    return m_tops[std::clamp<qsizetype>(row, 0, m_metrics.size())];
}

qreal FeedView::contentHeight() const
{
    ensurePrefix();
    if (m_metrics.isEmpty())
        return m_margins.top() + m_margins.bottom();
    // The last entry includes the spacing after the final row, where no row follows. With tops 10,
    // 38, 76, spacing 8 and a bottom margin of 10 the content is 78 high.
    return m_tops.last() - m_spacing + m_margins.bottom();
}

qreal FeedView::scrollOffset() const
{
    // The scroll bar is the only place where the offset is kept. It holds whole pixels, while row
    // tops may be fractions.
    return verticalScrollBar()->value();
}

FeedGeometry FeedView::geometryNow() const
{
    return FeedGeometry::measure(contentHeight(), scrollOffset(), viewport()->height());
}

QRectF FeedView::rowRect(qsizetype row) const
{
    if (row < 0 || row >= m_metrics.size())
        return {};
    return QRectF(m_margins.left(), rowTop(row), rowWidth(), m_metrics[row].height);
}

qsizetype FeedView::rowAt(QPointF viewportPoint) const
{
    ensurePrefix();
    const qreal y = viewportPoint.y() + scrollOffset();
    // Finds the last row whose top is at or above y; the search stops before the extra last entry,
    // which is no row. With tops 10 and 38 and heights 20 and 30, y = 33 finds row 0, but that row
    // ends at 30, so the gap gives -1.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    const qsizetype row = qsizetype(it - m_tops.begin()) - 1;
    if (row < 0 || row >= m_metrics.size())
        return -1;
    return y < m_tops[row] + m_metrics[row].height ? row : -1;
}

std::pair<qsizetype, qsizetype> FeedView::visibleRows() const
{
    return rowsIn(scrollOffset(), scrollOffset() + viewport()->height());
}

std::pair<qsizetype, qsizetype> FeedView::keptRows() const
{
    const qreal height = viewport()->height();
    // Three viewport heights in all: the screen and one more above and below it, so that short
    // scrolls find their layouts ready.
    return rowsIn(scrollOffset() - height, scrollOffset() + 2 * height);
}

std::pair<qsizetype, qsizetype> FeedView::rowsIn(qreal top, qreal bottom) const
{
    if (m_metrics.isEmpty())
        return {-1, -1};
    ensurePrefix();
    // Gives the first and last row that touch the range, or -1 twice if none does; callers test
    // for that in their loop conditions. With tops 10 and 38 and heights 20 and 30, the range 32
    // to 50 first finds row 0, which ends at 30 and is skipped, so the answer is row 1 alone.
    const auto firstIt = std::upper_bound(m_tops.begin(), m_tops.end() - 1, top);
    qsizetype first = std::max<qsizetype>(0, qsizetype(firstIt - m_tops.begin()) - 1);
    if (first < m_metrics.size() && m_tops[first] + m_metrics[first].height < top)
        ++first;
    const auto lastIt = std::lower_bound(m_tops.begin(), m_tops.end() - 1, bottom);
    qsizetype last = std::min<qsizetype>(m_metrics.size() - 1, qsizetype(lastIt - m_tops.begin()) - 1);
    if (first >= m_metrics.size() || last < first)
        return {-1, -1};
    return {first, last};
}

// ---- painters and measuring

FeedRowPainter* FeedView::painter(qsizetype row)
{
    // Returns the row's painter, laid out for the current width, making or laying it out if
    // needed. It needs a model and a valid row. The call can change the row's height and mark the
    // sums dirty, so positions read before it may no longer hold.
    const QString& id = m_ids[row];
    auto it = m_painters.find(id);
    if (it == m_painters.end()) {
        Cached cached;
        cached.painter = m_model->painter(row, m_rowState.value(id));
        it = m_painters.insert(id, std::move(cached));
    }
    // A growing counter stands in for the time of use; trimCache drops the painters with the
    // lowest numbers first.
    it->used = ++m_useClock;
    const qreal width = rowWidth();
    // Growing or refreshing a painter sets its width to -1, which equals no real width and so
    // forces a new layout here.
    if (it->width != width) {
        const qreal height = it->painter->layout(width);
        ++m_layouts;
        it->width = width;
        Metric& metric = m_metrics[row];
        if (metric.height != height || !metric.exact || metric.width != width) {
            const qreal was = metric.height;
            if (was != height)
                markDirty(row);
            metric = {height, width, true};
            // Only what lies below the smaller of the two heights has moved: a row going from 100
            // to 140 leaves its first 100 pixels where they were.
            if (was != height)
                rowMoved(row, std::min(was, height));
        }
        // A huge text goes on being written between events.
        if (it->painter->pending() && isVisible() && !m_growTimer.isActive())
            m_growTimer.start(0);
    }
    return it->painter.get();
}

const FeedRowPainter* FeedView::laidOut(qsizetype row) const
{
    // Only looks a layout up and never makes one, so paintEvent and hit tests can call it without
    // changing heights. A missing painter or one laid out for another width gives null.
    const auto it = m_painters.constFind(m_model->rowId(row));
    if (it == m_painters.constEnd() || it->width != rowWidth())
        return nullptr;
    return it->painter.get();
}

void FeedView::rowMoved(qsizetype row, qreal kept)
{
    // While the counter is above zero a caller is comparing the screen before and after its work
    // and repaints the difference itself. It is a counter and not a flag because idleMeasure and
    // measureAll call measureVisible inside their own comparison.
    if (m_comparing > 0)
        return;
    // What lies below the row's kept part stands elsewhere now (the row's own content is its
    // caller's to repaint); a row above the viewport moves everything on screen.
    const int from = int(std::floor(rowTop(row) + kept - scrollOffset()));
    // A row at 500 with 40 kept and an offset of 400 is repainted from 140, less 12 pixels of
    // room, down to the bottom. If the change lies below the viewport, nothing on screen moved.
    if (from < viewport()->height())
        viewport()->update(QRect(0, std::max(0, from - 12), viewport()->width(), viewport()->height()));
}

QList<std::pair<QString, QRectF>> FeedView::screenRows() const
{
    QList<std::pair<QString, QRectF>> rows;
    if (!m_model)
        return rows;
    // A snapshot for repaintMoved: id and rectangle of each visible row in viewport coordinates,
    // then an entry with an empty id that marks where the content ends. Ids are used because row
    // numbers can shift between two snapshots.
    const qreal offset = scrollOffset();
    const auto [first, last] = visibleRows();
    for (qsizetype row = first; row >= 0 && row <= last; ++row)
        rows.append({m_model->rowId(row), rowRect(row).translated(0, -offset)});
    rows.append({QString(), QRectF(0, contentHeight() - offset, 0, 0)});
    return rows;
}

void FeedView::repaintMoved(const QList<std::pair<QString, QRectF>>& before)
{
    // Repaints one band that covers the rows that moved, came or left. If a row at 108 to 150 now
    // stands at 120 to 162, the band runs from 108 to 162 and, with 12 pixels of room, from 96 to
    // 174. If nothing differs the band stays empty and nothing is repainted.
    const QList<std::pair<QString, QRectF>> after = screenRows();
    QHash<QString, QRectF> was;
    for (const auto& [id, rect] : before)
        was.insert(id, rect);
    qreal top = viewport()->height();
    qreal bottom = 0;
    const auto mark = [&](const QRectF& rect) {
        top = std::min(top, rect.top());
        bottom = std::max(bottom, rect.bottom());
    };
    for (const auto& [id, rect] : after) {
        const auto it = was.constFind(id);
        if (it == was.constEnd()) {
            mark(rect);
        } else {
            if (*it != rect) {
                mark(*it);
                mark(rect);
            }
            // Rows found in both snapshots are taken out, so what remains afterwards are those
            // that left the screen; their old places need a repaint too.
            was.erase(it);
        }
    }
    for (const QRectF& rect : std::as_const(was))
        mark(rect);
    // The content's end moving uncovers or covers the space below it.
    if (!before.isEmpty() && !after.isEmpty() && before.last().second.top() != after.last().second.top())
        bottom = viewport()->height();
    if (bottom <= top)
        return;
    viewport()->update(QRectF(0, top - 12, viewport()->width(), bottom - top + 24).toAlignedRect().intersected(
        viewport()->rect()));
}

void FeedView::layoutPass()
{
    // Cleared first, so that a pass already queued by paintEvent finds its work done and returns.
    m_passQueued = false;
    measureVisible();
    viewport()->update();
}

void FeedView::rowsMoved(const FeedGeometry& before, std::optional<std::pair<qsizetype, qreal>> anchor)
{
    settle(before, anchor);
    layoutPass();
}

const FeedRowPainter* FeedView::painterFor(qsizetype row)
{
    // Changes waiting for the next frame are applied first, so the caller sees the row's current
    // text. The painter stays the cache's property and may go at the next trim or change.
    applyChanges();
    if (!m_model || row < 0 || row >= m_metrics.size())
        return nullptr;
    return painter(row);
}

void FeedView::forget(qsizetype row)
{
    // Goes by m_ids, so the ids must already match the model. The estimate is marked as not exact,
    // which lets a later pass measure the row.
    m_painters.remove(m_ids[row]);
    m_metrics[row] = {m_model->estimate(row, rowWidth()), rowWidth(), false};
    markDirty(row);
}

void FeedView::growRows()
{
    if (!m_model || !isVisible())
        return;
    // Writes huge texts on in short slices, so that input is handled in between. Geometry and
    // anchor are taken before anything grows, because settle compares with them.
    const QDeadlineTimer deadline(kGrowSliceMs);
    const FeedGeometry before = geometryNow();
    const auto anchor = anchorNow();
    auto [first, last] = visibleRows();
    const auto [keptFirst, keptLast] = keptRows();
    bool grew = false;
    bool more = false;
    // The rows on screen first, then those near it.
    QList<qsizetype> order;
    for (qsizetype row = first; row >= 0 && row <= last; ++row)
        order.append(row);
    for (qsizetype row = keptFirst; row >= 0 && row <= keptLast; ++row)
        if (row < first || row > last)
            order.append(row);
    for (const qsizetype row : order) {
        const auto it = m_painters.find(m_ids[row]);
        if (it == m_painters.end() || !it->painter->pending())
            continue;
        // Checked before each pending row, so rows that found no time are left for the next slice;
        // the zero timer below starts it after waiting events.
        if (deadline.hasExpired()) {
            more = true;
            break;
        }
        if (it->painter->grow(deadline)) {
            it->width = -1;
            grew = true;
        }
        // Lays the grown text out again and takes over its new height. Without this call the sums
        // would still describe the shorter text.
        painter(row);
        more = more || m_painters.value(m_ids[row]).painter->pending();
    }
    if (grew) {
        ensurePrefix();
        settle(before, anchor);
        viewport()->update();
    }
    if (more)
        m_growTimer.start(0);
}

bool FeedView::measure(qsizetype row)
{
    const qreal width = rowWidth();
    Metric& metric = m_metrics[row];
    // An exact height is enough even if the painter was dropped, which is what lets idle passes
    // skip rows already done. Only a cached painter with an outdated width is laid out again.
    if (metric.exact && metric.width == width) {
        const auto it = m_painters.constFind(m_ids[row]);
        if (it == m_painters.constEnd() || it->width == width)
            return false;
    }
    const qreal before = metric.height;
    painter(row);
    return m_metrics[row].height != before;
}

void FeedView::measureVisible()
{
    // A view that is not shown lays nothing out; it measures when it is shown.
    if (!m_model || m_metrics.isEmpty() || !isVisible())
        return;
    const auto screen = screenRows();
    ++m_comparing;
    // Rows that come into view at their true height may push others out or pull more in.
    for (int pass = 0; pass < 8; ++pass) {
        // Each pass measures what is visible now, then looks again. If four rows estimated at 100
        // fill a viewport of 400 and turn out to be 40 high, they cover just 160, and the next
        // pass measures the rows that moved in. The loop ends when no height changes, or after
        // eight passes.
        const FeedGeometry before = geometryNow();
        const auto anchor = anchorNow();
        const auto [first, last] = visibleRows();
        if (first < 0)
            break;
        bool changed = false;
        // Every row on screen gets a painter now, also one whose height is known but whose
        // layout was dropped: paint never lays out.
        for (qsizetype row = first; row <= last; ++row) {
            const qreal height = m_metrics[row].height;
            painter(row);
            changed = changed || m_metrics[row].height != height;
        }
        if (!changed)
            break;
        ensurePrefix();
        // Range and offset have to match the new heights before the next pass asks which rows are
        // visible.
        settle(before, anchor);
    }
    --m_comparing;
    repaintMoved(screen);
    // Only after the passes, when the rows on screen are settled and can be told from those that
    // may go.
    trimCache();
    scheduleIdleMeasuring();
}

void FeedView::measureAll()
{
    applyChanges();
    const auto screen = screenRows();
    ++m_comparing;
    for (qsizetype row = 0; row < m_metrics.size(); ++row) {
        // Trimmed after each row, so measuring a long list does not pile up painters; their
        // heights stay in m_metrics.
        measure(row);
        trimCache();
    }
    ensurePrefix();
    updateScrollRange();
    // The offset may have been clamped onto rows that were laid out long ago and dropped since.
    measureVisible();
    --m_comparing;
    repaintMoved(screen);
}

void FeedView::trimCache()
{
    if (!m_model)
        return;
    // With a limit of 80 nothing happens up to 90 painters; the 91st starts a trim down to 70.
    // Without a limit, trimming waits until more than eight painters have been added since the
    // last one.
    const bool limited = m_cacheLimit >= 0;
    // Trimmed in batches, so that the rows to keep are looked for once per many new layouts.
    if (limited ? m_painters.size() <= m_cacheLimit + std::max(1, m_cacheLimit / 8)
                : m_painters.size() <= m_keptAfterTrim + kCacheSlack)
        return;
    const auto [first, last] = limited ? visibleRows() : keptRows();
    QSet<QString> keep;
    for (qsizetype row = first; row >= 0 && row <= last; ++row)
        keep.insert(m_ids[row]);
    // Rows between the ends of the selection keep their painters, because copying needs their
    // texts and would otherwise lay them out again. A long selection can therefore hold the cache
    // above its limit.
    if (m_anchor && m_position) {
        const qsizetype from = std::min(m_anchor->row, m_position->row);
        const qsizetype to = std::max(m_anchor->row, m_position->row);
        for (qsizetype row = from; row <= to && row < m_metrics.size(); ++row)
            keep.insert(m_ids[row]);
    }
    if (!limited) {
        for (auto it = m_painters.begin(); it != m_painters.end();)
            it = keep.contains(it.key()) ? std::next(it) : m_painters.erase(it);
        m_keptAfterTrim = m_painters.size();
        return;
    }
    QList<std::pair<quint64, QString>> order;
    order.reserve(m_painters.size());
    for (auto it = m_painters.cbegin(); it != m_painters.cend(); ++it)
        if (!keep.contains(it.key()))
            order.append({it->used, it.key()});
    // Sorted by the use counter, so the painters unused for longest go first, and only until the
    // target is reached.
    std::sort(order.begin(), order.end());
    const qsizetype target = m_cacheLimit - m_cacheLimit / 8;
    for (const auto& [used, id] : order) {
        if (m_painters.size() <= target)
            break;
        m_painters.remove(id);
    }
}

void FeedView::scheduleIdleMeasuring()
{
    // While rows keep coming, those measured now would mostly leave again; the model says when
    // they have come.
    if (!isVisible() || !m_model || m_model->rowsComing() || m_idleTimer.isActive())
        return;
    // The zero timer fires once waiting events are handled. When every height is exact it is not
    // started, which is what ends the idle work.
    if (std::any_of(m_metrics.cbegin(), m_metrics.cend(), [](const Metric& m) { return !m.exact; }))
        m_idleTimer.start(0);
}

void FeedView::idleMeasure()
{
    if (!m_model || m_metrics.isEmpty() || !isVisible() || m_model->rowsComing())
        return;
    QElapsedTimer slice;
    slice.start();
    const auto screen = screenRows();
    ++m_comparing;
    const FeedGeometry before = geometryNow();
    const auto anchor = anchorNow();
    auto [first, last] = visibleRows();
    if (first < 0)
        first = last = 0;
    // Outward from the rows on screen, nearest first.
    qsizetype up = first - 1;
    qsizetype down = last + 1;
    bool changed = false;
    bool remaining = false;
    // With rows 10 to 14 on screen the order is 15 and 9, then 16 and 8, and so on. A later slice
    // starts at the screen again and passes quickly over exact rows, so it follows the user when
    // the view has scrolled.
    while (up >= 0 || down < m_metrics.size()) {
        if (slice.elapsed() >= kIdleSliceMs) {
            remaining = true;
            break;
        }
        for (qsizetype row : {down, up}) {
            if (row < 0 || row >= m_metrics.size() || m_metrics[row].exact)
                continue;
            changed = measure(row) || changed;
        }
        --up;
        ++down;
    }
    // Rows above the screen may have changed height, which would shift what the user reads; settle
    // makes up for it in the same event.
    if (changed) {
        ensurePrefix();
        settle(before, anchor);
        // Settling may bring rows into view that have no layout yet: they get one before paint.
        measureVisible();
    }
    --m_comparing;
    repaintMoved(screen);
    trimCache();
    if (remaining)
        m_idleTimer.start(0);
}

// ---- scrolling

void FeedView::updateScrollRange()
{
    // Rounded up so that the last fraction of a pixel can be reached: content of 1000.4 in a
    // viewport of 600 gives a maximum of 401. Content that fits gives zero.
    const int maximum = int(std::ceil(std::max<qreal>(0, contentHeight() - viewport()->height())));
    QScrollBar* bar = verticalScrollBar();
    // The old value is put back rather than false, so that a call made inside another programmatic
    // change does not end that state too early. Setting the range can move the value, and
    // scrollContentsBy must not take this for the user's doing.
    const bool wasProgrammatic = m_programmatic;
    m_programmatic = true;
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setRange(0, maximum);
    m_programmatic = wasProgrammatic;
}

void FeedView::setOffset(qreal offset)
{
    const bool wasProgrammatic = m_programmatic;
    m_programmatic = true;
    // The bar clamps to its present range, so after a change of height updateScrollRange has to
    // run first.
    verticalScrollBar()->setValue(int(std::lround(offset)));
    m_programmatic = wasProgrammatic;
}

void FeedView::scrollToEndNow()
{
    updateScrollRange();
    setOffset(verticalScrollBar()->maximum());
}

std::optional<std::pair<qsizetype, qreal>> FeedView::anchorNow() const
{
    // Remembers the first visible row and how far the viewport's top lies below that row's top.
    // With row 12 at 1000 and an offset of 1030 this is 12 and 30; if rows above grow by 200,
    // settle scrolls to 1200 + 30 and the same line stays in place.
    const auto [first, last] = visibleRows();
    Q_UNUSED(last);
    if (first < 0)
        return std::nullopt;
    return std::pair{first, scrollOffset() - rowTop(first)};
}

void FeedView::settle(const FeedGeometry& before, std::optional<std::pair<qsizetype, qreal>> anchor)
{
    // Expects the metrics to be changed already and both arguments to be from before the change.
    // The range is set first, as each of the moves below is clamped to it.
    updateScrollRange();
    if (m_jumpAnimation && m_jumpAnimation->state() == QAbstractAnimation::Running)
        return; // the running jump reads the new end at its next step
    if (m_scroll.following()) {
        // While following, the view goes to the end if the comparison of old and new geometry
        // calls for it, and the anchor is ignored. Without following or an anchor, only the
        // clamping by the new range can move the view.
        if (m_scroll.changed(before, geometryNow()))
            scrollToEndNow();
    } else if (anchor && anchor->first < m_metrics.size()) {
        setOffset(rowTop(anchor->first) + anchor->second);
    }
}

void FeedView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    // Only moves that did not come from the view's own code may switch following on or off;
    // otherwise growing content would count as scrolling away.
    if (!m_programmatic && m_scroll.userMoved(geometryNow()))
        Q_EMIT followingChanged(m_scroll.following());
    // Blitting is right only when what is on screen moved by dy; while rows are re-measured the
    // offset may merely follow heights that changed above, and the comparison repaints instead.
    if (m_comparing == 0)
        viewport()->scroll(0, dy);
    // The view's own moves are left out because their callers measure afterwards; measuring here
    // as well would nest inside their loops.
    if (!m_programmatic)
        measureVisible();
}

void FeedView::resizeEvent(QResizeEvent* event)
{
    // The viewport already has its new size here, so the old height is read from the page step,
    // which updateScrollRange set before the resize.
    const FeedGeometry before{geometryNow().toEnd, contentHeight(), qreal(verticalScrollBar()->pageStep())};
    const auto anchor = anchorNow();
    QAbstractScrollArea::resizeEvent(event);
    const qreal width = rowWidth();
    if (m_measuredWidth > 0 && width != m_measuredWidth) {
        // Rows off screen are scaled, not laid out: text wraps to about the inverse ratio.
        const qreal ratio = std::clamp(m_measuredWidth / width, 0.5, 2.0);
        for (Metric& metric : m_metrics) {
            // Going from 800 to 400 wide gives a ratio of 2, so an exact height of 100 becomes
            // 200. Heights up to 60 are left alone, and all scaled rows lose the exact flag so
            // that they are measured later.
            if (metric.width != width) {
                if (metric.exact && metric.height > 60)
                    metric.height = std::round(metric.height * ratio);
                metric.exact = false;
            }
        }
        markDirty(0);
    }
    m_measuredWidth = width;
    settle(before, anchor);
    measureVisible();
    viewport()->update();
}

void FeedView::wheelEvent(QWheelEvent* event)
{
    // Shift + wheel, or a sideways swipe, scrolls the part under the pointer sideways.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 3.0 : QPointF(event->pixelDelta());
    // Shift + wheel may already arrive as a sideways delta; where x is still zero the vertical
    // delta takes its place. A usual wheel notch of 120 units counts as 40 pixels, the same as the
    // bar's single step.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPointF(delta.y(), 0);
    if (std::abs(delta.x()) > std::abs(delta.y())) {
        if (const auto hit = rowPointAt(event->position())) {
            const auto& [row, rowPainter, local] = *hit;
            if (const auto part = sidewaysAt(rowPainter, local); part && part->maxOffset() > 0) {
                scrollSideways(row, *part, offsetOf(m_model->rowId(row), *part) - delta.x());
                event->accept();
                return;
            }
        }
        // With Shift held the event ends here even if no part can scroll, so that the feed does
        // not move up or down instead.
        if (event->modifiers() & Qt::ShiftModifier) {
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::wheelEvent(event);
}

void FeedView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    m_idleTimer.stop();
    m_animationTimer.stop();
    m_growTimer.stop();
    m_frameTimer.stop();
    // The heights stay; the laid-out rows go, and are laid out again when shown.
    m_changed.clear();
    // Rows get new painters from the model's current content when the view is shown again, so
    // changes still waiting for old painters have no use.
    m_painters.clear();
    m_keptAfterTrim = 0;
}

void FeedView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (!m_model)
        return;
    // Rows that changed while hidden were only estimated; what shows now is measured.
    updateScrollRange();
    // The end has to be reached before measuring, or the rows at the old offset would be laid out
    // for nothing.
    if (m_scroll.following())
        scrollToEndNow();
    measureVisible();
    viewport()->update();
}

// ---- model signals

void FeedView::onReset()
{
    m_painters.clear();
    m_keptAfterTrim = 0;
    m_metrics.clear();
    m_anchor.reset();
    m_position.reset();
    m_ids.clear();
    m_changed.clear();
    const qsizetype n = m_model ? m_model->count() : 0;
    const qreal width = rowWidth();
    m_metrics.reserve(n);
    m_ids.reserve(n);
    for (qsizetype row = 0; row < n; ++row) {
        // Starts from estimates alone, so opening a long list costs no layouts beyond the rows
        // that end up on screen.
        m_metrics.append({m_model->estimate(row, width), width, false});
        m_ids.append(m_model->rowId(row));
    }
    // The view state of rows that no longer exist goes; that of the others stays.
    if (!m_rowState.isEmpty() || !m_sideways.isEmpty()) {
        const QSet<QString> ids(m_ids.cbegin(), m_ids.cend());
        for (auto it = m_rowState.begin(); it != m_rowState.end();)
            it = ids.contains(it.key()) ? std::next(it) : m_rowState.erase(it);
        for (auto it = m_sideways.begin(); it != m_sideways.end();)
            it = ids.contains(it.key()) ? std::next(it) : m_sideways.erase(it);
    }
    m_tops.clear();
    m_dirtyFrom = 0;
    m_measuredWidth = width;
    updateScrollRange();
    if (m_scroll.following())
        scrollToEndNow();
    measureVisible();
    // Once more, because measuring replaced the estimates of the last rows and the end may now lie
    // elsewhere.
    if (m_scroll.following())
        scrollToEndNow();
    viewport()->update();
}

void FeedView::onRowsInserted(qsizetype first, qsizetype count)
{
    const FeedGeometry before = geometryNow();
    auto anchor = anchorNow();
    // Moves the anchor along with its row. If 20 rows are added above anchor row 5, it becomes row
    // 25 with the same distance, and the screen stays still while older rows load.
    if (anchor && anchor->first >= first)
        anchor->first += count;
    const qreal width = rowWidth();
    QList<Metric> added;
    added.reserve(count);
    for (qsizetype row = first; row < first + count; ++row)
        added.append({m_model->estimate(row, width), width, false});
    m_metrics.insert(first, count, Metric{});
    std::copy(added.cbegin(), added.cend(), m_metrics.begin() + first);
    m_ids.insert(first, count, QString());
    for (qsizetype row = first; row < first + count; ++row)
        m_ids[row] = m_model->rowId(row);
    markDirty(first);
    // The ends of the selection are row numbers too and have to move with their rows, or the
    // highlight would jump to other text.
    for (std::optional<FeedTextPoint>* point : {&m_anchor, &m_position})
        if (*point && (*point)->row >= first)
            (*point)->row += count;
    ensurePrefix();
    rowsMoved(before, anchor);
}

void FeedView::onRowsChanged(qsizetype first, qsizetype count)
{
    const qsizetype end = std::min(first + count, m_ids.size());
    // A row may change into another (a streamed answer into the finished one): what was kept
    // for the old id goes.
    for (qsizetype row = first; row < end; ++row) {
        QString id = m_model->rowId(row);
        if (id != m_ids[row]) {
            m_painters.remove(m_ids[row]);
            m_changed.remove(m_ids[row]);
            m_ids[row] = std::move(id);
        }
    }
    // Hidden rows get an estimate at once instead of waiting for a frame, since the frame timer's
    // work is to prepare what is shown.
    if (!isVisible()) {
        for (qsizetype row = first; row < end; ++row)
            forget(row);
        updateScrollRange();
        return;
    }
    // Applied once per frame: a row that streams many deltas a frame is laid out once.
    for (qsizetype row = first; row < end; ++row)
        m_changed.insert(m_ids[row]);
    // If the last frame was 10 ms ago this waits 23 ms; if it was longer ago than a frame it fires
    // as soon as it can. A running timer is left alone, so a steady stream of changes cannot put
    // the frame off.
    if (!m_frameTimer.isActive())
        m_frameTimer.start(int(std::max<qint64>(0, kFrameMs - m_sinceFrame.elapsed())));
}

void FeedView::applyChanges()
{
    // This also runs directly, from painterFor and measureAll, and then the frame that was planned
    // is no longer needed.
    m_frameTimer.stop();
    if (m_changed.isEmpty() || !m_model)
        return;
    m_sinceFrame.restart();
    // The set is emptied before the work starts, so changes reported meanwhile are collected for
    // the next frame and not lost.
    const QSet<QString> changed = std::exchange(m_changed, {});
    // Changed rows are mostly the newest: looked for from the end.
    QList<qsizetype> rows;
    // Stops once every changed id has been found, so a streaming last row costs one step however
    // long the list is. Prepending puts the rows back in ascending order.
    for (qsizetype row = m_ids.size() - 1; row >= 0 && rows.size() < changed.size(); --row)
        if (changed.contains(m_ids[row]))
            rows.prepend(row);
    if (rows.isEmpty())
        return;
    const FeedGeometry before = geometryNow();
    const auto anchor = anchorNow();
    const auto [visibleFirst, visibleLast] = visibleRows();
    bool moved = false;
    // From where, in content coordinates, the rows changed; what lies above is repainted only
    // when it moved.
    qreal changedFrom = contentHeight();
    qreal changedTo = 0;
    for (const qsizetype row : rows) {
        auto it = m_painters.find(m_ids[row]);
        const qreal height = m_metrics[row].height;
        qreal changedTop = 0;
        if (it != m_painters.end()) {
            // A painter that can take the change in place is kept and says from where it differs.
            // One that cannot is dropped, and painter() then makes a new one.
            if (m_model->refresh(*it->painter, row)) {
                it->width = -1; // laid out again below or when next painted
                changedTop = it->painter->changedTop();
            } else {
                m_painters.erase(it);
            }
        }
        m_metrics[row].exact = false;
        // Rows on screen get a true layout now; for the others an estimate will do, and an idle
        // pass measures them later.
        if (row >= visibleFirst && row <= visibleLast) {
            painter(row);
        } else {
            m_metrics[row].height = m_model->estimate(row, rowWidth());
            markDirty(row);
        }
        const bool grew = m_metrics[row].height != height;
        moved = moved || grew;
        changedFrom = std::min(changedFrom, rowTop(row) + changedTop);
        // If the height changed, everything below the row moved, so the repaint reaches to the end
        // of the content. Otherwise it ends at the row's own bottom.
        changedTo = std::max(changedTo, grew ? contentHeight() : rowTop(row) + m_metrics[row].height);
    }
    if (moved) {
        ensurePrefix();
        const qreal offset = scrollOffset();
        settle(before, anchor);
        if (scrollOffset() != offset && !m_scroll.following())
            viewport()->update(); // the anchor moved everything
        measureVisible();
    }
    const qreal offset = scrollOffset();
    viewport()->update(QRectF(0, changedFrom - offset - 2, viewport()->width(), changedTo - changedFrom + 4)
                           .toAlignedRect()
                           .intersected(viewport()->rect()));
    // When rows moved, measureVisible has already planned the idle work.
    if (!moved)
        scheduleIdleMeasuring();
}

void FeedView::onRowsRemoved(qsizetype first, qsizetype count)
{
    const FeedGeometry before = geometryNow();
    auto anchor = anchorNow();
    // An anchor below the removed rows moves up by their number. If its own row was removed there
    // is nothing to hold on to, and the offset stays as it is unless the shorter range clamps it.
    if (anchor && anchor->first >= first + count)
        anchor->first -= count;
    else if (anchor && anchor->first >= first)
        anchor.reset();
    // What the removed rows held goes with them; the other rows are not looked at.
    const qsizetype end = std::min(first + count, m_ids.size());
    for (qsizetype row = first; row < end; ++row) {
        m_painters.remove(m_ids[row]);
        m_rowState.remove(m_ids[row]);
        m_sideways.remove(m_ids[row]);
        m_changed.remove(m_ids[row]);
    }
    m_ids.remove(first, end - first);
    m_metrics.remove(first, end - first);
    markDirty(first);
    bool clear = false;
    for (std::optional<FeedTextPoint>* point : {&m_anchor, &m_position}) {
        if (!*point)
            continue;
        if ((*point)->row >= first + count)
            (*point)->row -= count;
        else if ((*point)->row >= first)
            clear = true;
    }
    // If either end of the selection stood in a removed row, the whole selection goes, as the
    // other end alone describes no range.
    if (clear) {
        m_anchor.reset();
        m_position.reset();
    }
    rowsMoved(before, anchor);
}

// ---- painting

void FeedView::updateRows(qsizetype first, qsizetype last)
{
    // Callers may pass -1 for no row, or an empty range; both end here. The 12 pixels around the
    // rows match the room the other repaints leave.
    if (first < 0 || last < first)
        return;
    const QRectF rect = rowRect(first).united(rowRect(last));
    viewport()->update(rect.translated(0, -scrollOffset()).toAlignedRect().adjusted(-12, -12, 12, 12));
}

void FeedView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect exposed = event->rect();
    // Covers gaps, margins and rows without a layout, where the code below draws nothing.
    p.fillRect(exposed, palette().color(QPalette::Base));
    if (!m_model || m_metrics.isEmpty())
        return;
    const qreal offset = scrollOffset();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ensurePrefix();
    const qreal top = offset + exposed.top();
    const qreal bottom = offset + exposed.bottom() + 1;
    const auto firstIt = std::upper_bound(m_tops.begin(), m_tops.end() - 1, top);
    qsizetype row = std::max<qsizetype>(0, qsizetype(firstIt - m_tops.begin()) - 1);
    std::optional<FeedTextPoint> start;
    std::optional<FeedTextPoint> end;
    if (hasSelection()) {
        start = std::min(*m_anchor, *m_position);
        end = std::max(*m_anchor, *m_position);
    }
    bool animating = false;
    for (; row < m_metrics.size() && m_tops[row] < bottom; ++row) {
        const QRectF rect = rowRect(row);
        if (rect.bottom() < top)
            continue;
        // Rows are laid out before they are painted; one that is not waits for the next pass.
        const FeedRowPainter* rowPainter = laidOut(row);
        if (!rowPainter) {
            // One queued pass serves all rows found without a layout. It cannot run right here,
            // because a layout may change heights and scroll while the painter is active.
            if (!m_passQueued) {
                m_passQueued = true;
                // A pass that runs before this one (rows came, say) does its work.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (m_passQueued)
                            layoutPass();
                    },
                    Qt::QueuedConnection);
            }
            continue;
        }
        FeedPaintState state;
        // The exposed area in the row's own coordinates: for a row at 1000 and an offset of 950,
        // an exposed top of 0 becomes -50.
        state.exposed = QRectF(exposed).translated(-rect.left(), offset - rect.top());
        state.highlight = palette().color(QPalette::Highlight);
        state.highlightedText = palette().color(QPalette::HighlightedText);
        state.nowMs = now;
        const QString id = m_model->rowId(row);
        state.copiedPart = id == m_copiedRow ? m_copiedPart : -1;
        state.hoveredPart = id == m_hoverRow ? m_hoverPart : -1;
        if (start && row >= start->row && row <= end->row) {
            for (int t = 0; t < rowPainter->textCount(); ++t) {
                // QTextDocument counts the closing paragraph mark as a character, so the last
                // cursor position is one less than the count.
                const int length = rowPainter->text(t)->characterCount() - 1;
                const FeedTextPoint from{row, t, 0};
                const FeedTextPoint to{row, t, length};
                const FeedTextPoint a = std::max(*start, from);
                const FeedTextPoint b = std::min(*end, to);
                // Cuts the selection down to this text. From row 3, text 0, position 5 to row 4,
                // text 1, position 2, row 3 starts at 5, text 0 of row 4 is taken whole, and its
                // text 1 runs from 0 to 2. An untouched text still adds an empty pair, so that the
                // list's index matches the text's number.
                state.selected.append(a < b ? std::pair{a.position, b.position} : std::pair{0, 0});
            }
        }
        const bool hovered = id == m_hoverRow && m_hoverSideways >= 0;
        QList<FeedSideways> parts;
        // The sideways parts are asked for only if the pointer is over one or the row has a stored
        // shift, which spares the other rows the call.
        if (hovered || m_sideways.contains(id)) {
            parts = rowPainter->sideways();
            for (const FeedSideways& part : std::as_const(parts))
                if (const qreal shift = offsetOf(id, part); shift > 0)
                    state.sideways.insert(part.id, shift);
        }
        p.save();
        p.translate(rect.left(), rect.top() - offset);
        rowPainter->paint(p, state);
        // The thin indicator of a part that scrolls sideways, while the pointer is over it.
        for (const FeedSideways& part : std::as_const(parts)) {
            if (!hovered || part.id != m_hoverSideways || part.maxOffset() <= 0)
                continue;
            const QRectF thumb = indicatorThumb(part, state.sidewaysOffset(part.id));
            QColor color = Theme::tokens().primary;
            color.setAlphaF(m_sidewaysDrag ? 0.45f : 0.3f);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(thumb, thumb.height() / 2, thumb.height() / 2);
        }
        p.restore();
        animating = animating || rowPainter->animates(now);
    }
    // Painting is what discovers an animating row, also one that has just scrolled into view; the
    // timer then asks for the following frames.
    if (animating && !m_animationTimer.isActive())
        m_animationTimer.start();
}

// ---- sideways parts

std::optional<FeedSideways> FeedView::sidewaysAt(const FeedRowPainter* painter, QPointF local)
{
    for (const FeedSideways& part : painter->sideways())
        if (part.viewport.contains(local))
            return part;
    return std::nullopt;
}

qreal FeedView::offsetOf(const QString& rowId, const FeedSideways& part) const
{
    const auto row = m_sideways.constFind(rowId);
    if (row == m_sideways.constEnd())
        return 0;
    // Clamped when read, because a new layout can make the part's content narrower or its viewport
    // wider than when the shift was stored.
    return std::clamp<qreal>(row->value(part.id), 0, part.maxOffset());
}

QPointF FeedView::unscrolled(qsizetype row, const FeedRowPainter* painter, QPointF local) const
{
    if (m_sideways.isEmpty())
        return local;
    // Texts are drawn shifted left by the offset, so adding it to the pointer gives the place in
    // the unshifted text that hit tests expect. Outside sideways parts the point is unchanged.
    if (const auto part = sidewaysAt(painter, local))
        return local + QPointF(offsetOf(m_model->rowId(row), *part), 0);
    return local;
}

bool FeedView::scrollSideways(qsizetype row, const FeedSideways& part, qreal offset)
{
    const QString id = m_model->rowId(row);
    const qreal before = offsetOf(id, part);
    // Whole pixels within the possible travel. If that gives the present offset, as at either end,
    // nothing is stored or repainted.
    const qreal after = std::clamp<qreal>(std::round(offset), 0, part.maxOffset());
    if (after == before)
        return false;
    m_sideways[id].insert(part.id, after);
    updateRows(row, row);
    return true;
}

qreal FeedView::sidewaysOffset(qsizetype row, int part)
{
    const FeedRowPainter* rowPainter = painterFor(row);
    if (!rowPainter)
        return 0;
    for (const FeedSideways& candidate : rowPainter->sideways())
        if (candidate.id == part)
            return offsetOf(m_model->rowId(row), candidate);
    return 0;
}

QRectF FeedView::indicatorTrack(const FeedSideways& part)
{
    const QRectF& v = part.viewport;
    return QRectF(v.left() + 2, v.bottom() - 6, std::max<qreal>(0, v.width() - 4), 3);
}

QRectF FeedView::indicatorThumb(const FeedSideways& part, qreal offset)
{
    const QRectF track = indicatorTrack(part);
    const qreal share = part.contentWidth > 0 ? part.viewport.width() / part.contentWidth : 1;
    // The thumb's share of the track equals the visible share of the content. A viewport of 300
    // with content of 6000 has a track of 296 and would get 14.8, so it is raised to 24. The inner
    // minimum keeps the clamp's bounds in order when the track is shorter than 24.
    const qreal width = std::clamp<qreal>(track.width() * share, std::min<qreal>(24, track.width()), track.width());
    const qreal maximum = part.maxOffset();
    const qreal x = maximum > 0 ? track.left() + (track.width() - width) * offset / maximum : track.left();
    return QRectF(x, track.top(), width, track.height());
}

std::optional<std::tuple<qsizetype, const FeedRowPainter*, QPointF>> FeedView::rowPointAt(QPointF viewportPoint) const
{
    if (!m_model)
        return std::nullopt;
    const qsizetype row = rowAt(viewportPoint);
    if (row < 0)
        return std::nullopt;
    // Only uses an existing layout, so a wheel turn or press over a row not yet laid out finds
    // nothing here.
    const FeedRowPainter* rowPainter = laidOut(row);
    if (!rowPainter)
        return std::nullopt;
    const QRectF rect = rowRect(row);
    return std::tuple{row, rowPainter,
                      QPointF(viewportPoint.x() - rect.left(), viewportPoint.y() + scrollOffset() - rect.top())};
}

// ---- selection, clicks and links

std::optional<FeedTextPoint> FeedView::textPointAt(QPointF viewportPoint, bool nearest)
{
    if (!m_model || m_metrics.isEmpty())
        return std::nullopt;
    ensurePrefix();
    const qreal y = viewportPoint.y() + scrollOffset();
    qsizetype row = rowAt(viewportPoint);
    bool before = false; // the point lies above the row found
    if (row < 0) {
        if (!nearest)
            return std::nullopt;
        // With nearest set, a point in a gap counts as belonging to the row above it, and one
        // above the first row as the start of that row. This lets a drag go on outside any text.
        const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
        row = qsizetype(it - m_tops.begin()) - 1;
        if (row < 0) {
            row = 0;
            before = true;
        } else if (row >= m_metrics.size()) {
            row = m_metrics.size() - 1;
        }
    }
    FeedRowPainter* rowPainter = painter(row);
    // Read after painter(), which may just have given the row another height.
    const QRectF rect = rowRect(row);
    const QPointF local = unscrolled(row, rowPainter, QPointF(viewportPoint.x() - rect.left(), y - rect.top()));
    const int count = rowPainter->textCount();
    if (count == 0) {
        if (!nearest)
            return std::nullopt;
        return FeedTextPoint{row, 0, 0};
    }
    if (before)
        return FeedTextPoint{row, 0, 0};
    if (local.y() > rect.height()) {
        const int last = count - 1;
        return FeedTextPoint{row, last, rowPainter->text(last)->characterCount() - 1};
    }
    int best = -1;
    qreal bestDistance = 0;
    for (int t = 0; t < count; ++t) {
        const QRectF textRect(rowPainter->textOrigin(t), rowPainter->text(t)->size());
        const qreal distance = local.y() < textRect.top()      ? textRect.top() - local.y()
                             : local.y() > textRect.bottom() ? local.y() - textRect.bottom()
                                                             : 0;
        // A tiny sideways penalty that only decides between texts at the same vertical distance:
        // of two side by side, the one that spans the pointer's x wins.
        const qreal dx = textRect.contains(QPointF(local.x(), textRect.center().y())) ? 0 : 0.001;
        if (best < 0 || distance + dx < bestDistance) {
            best = t;
            bestDistance = distance + dx;
        }
    }
    const QTextDocument* doc = rowPainter->text(best);
    const QRectF textRect(rowPainter->textOrigin(best), doc->size());
    if (!nearest && !textRect.contains(local))
        return std::nullopt;
    const QPointF inText = local - textRect.topLeft();
    int position = doc->documentLayout()->hitTest(inText, Qt::FuzzyHit);
    if (position < 0)
        position = inText.y() < 0 ? 0 : doc->characterCount() - 1;
    return FeedTextPoint{row, best, position};
}

QString FeedView::selectedText() const
{
    if (!hasSelection() || !m_model)
        return QString();
    const FeedTextPoint start = std::min(*m_anchor, *m_position);
    const FeedTextPoint end = std::max(*m_anchor, *m_position);
    // Logically const: painter() may make and lay out rows that were trimmed from the cache, but
    // the selection and the model stay as they are.
    auto* self = const_cast<FeedView*>(this);
    QStringList rows;
    for (qsizetype row = start.row; row <= end.row && row < m_metrics.size(); ++row) {
        FeedRowPainter* rowPainter = self->painter(row);
        QStringList parts;
        for (int t = 0; t < rowPainter->textCount(); ++t) {
            const QTextDocument* doc = rowPainter->text(t);
            const FeedTextPoint a = std::max(start, FeedTextPoint{row, t, 0});
            const FeedTextPoint b = std::min(end, FeedTextPoint{row, t, doc->characterCount() - 1});
            // Both ends lie in the same text here. Texts outside the selection give a >= b and add
            // nothing, not even an empty line.
            if (a < b)
                parts.append(FeedRichText::plainText(*doc, a.position, b.position));
        }
        if (!parts.isEmpty())
            rows.append(parts.join(u'\n'));
    }
    return rows.join(u"\n\n"_s);
}

void FeedView::clearSelection()
{
    if (!m_anchor && !m_position)
        return;
    const bool had = hasSelection();
    // The rows are worked out before the points are reset, as afterwards nothing would say where
    // the highlight stood.
    const qsizetype from = m_anchor ? std::min(m_anchor->row, m_position ? m_position->row : m_anchor->row) : 0;
    const qsizetype to = m_anchor ? std::max(m_anchor->row, m_position ? m_position->row : m_anchor->row) : 0;
    m_anchor.reset();
    m_position.reset();
    if (had)
        updateRows(from, to);
}

void FeedView::copy()
{
    const QString text = selectedText();
    // Without a selection the clipboard keeps what it has.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void FeedView::selectionChanged(std::optional<FeedTextPoint> oldStart, std::optional<FeedTextPoint> oldEnd)
{
    // Repaints the span that covers both the old and the new ends, so that text just deselected
    // loses its highlight. Without points the range stays reversed and updateRows returns at once.
    qsizetype from = m_metrics.size();
    qsizetype to = -1;
    for (const auto& point : {oldStart, oldEnd, m_anchor, m_position}) {
        if (point) {
            from = std::min(from, point->row);
            to = std::max(to, point->row);
        }
    }
    updateRows(from, to);
}

void FeedView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press on a sideways part's indicator drags the part's content, not a selection.
    if (const auto hit = rowPointAt(event->position())) {
        const auto& [row, rowPainter, local] = *hit;
        if (const auto part = sidewaysAt(rowPainter, local); part && part->maxOffset() > 0) {
            const QString id = m_model->rowId(row);
            // The line is 3 pixels high; 5 more above and below make 13 that can be grabbed.
            // Returning here leaves an existing selection untouched.
            if (indicatorTrack(*part).adjusted(0, -5, 0, 5).contains(local)) {
                m_sidewaysDrag = SidewaysDrag{id, part->id, event->position().x(), offsetOf(id, *part)};
                updateRows(row, row);
                return;
            }
        }
    }
    m_pressPoint = event->position();
    m_lastMouse = event->position();
    m_dragged = false;
    const auto oldAnchor = m_anchor;
    const auto oldPosition = m_position;
    const std::optional<FeedTextPoint> point = textPointAt(event->position(), true);
    // Shift keeps the fixed end and moves only the other one. A plain press puts both on the same
    // spot, which is an empty selection until a drag moves one.
    if (event->modifiers() & Qt::ShiftModifier && m_anchor && point) {
        m_position = point;
    } else {
        m_anchor = point;
        m_position = point;
    }
    m_selecting = point.has_value();
    selectionChanged(oldAnchor, oldPosition);
}

void FeedView::mouseMoveEvent(QMouseEvent* event)
{
    m_lastMouse = event->position();
    if (m_sidewaysDrag && (event->buttons() & Qt::LeftButton)) {
        // Looked up by id at each move, because rows may be added or removed during the drag and a
        // kept row number would then point elsewhere.
        for (qsizetype row = 0; row < m_metrics.size(); ++row) {
            if (m_model->rowId(row) != m_sidewaysDrag->rowId)
                continue;
            const FeedRowPainter* rowPainter = laidOut(row);
            if (!rowPainter)
                break;
            for (const FeedSideways& part : rowPainter->sideways()) {
                if (part.id != m_sidewaysDrag->part)
                    continue;
                // The thumb follows the pointer: its travel spans the whole content.
                const QRectF track = indicatorTrack(part);
                const qreal travel = track.width() - indicatorThumb(part, 0).width();
                const qreal dx = event->position().x() - m_sidewaysDrag->startX;
                // With a travel of 200 and a maximum offset of 600, one pixel of pointer movement
                // shifts the content by 3. Counting from the start of the drag keeps rounding
                // errors from adding up.
                if (travel > 0)
                    scrollSideways(row, part, m_sidewaysDrag->startOffset + dx * part.maxOffset() / travel);
            }
            break;
        }
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || !m_selecting) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Up to this distance the press still counts as a click, so a slightly shaky hand can open a
    // link. Once passed, returning to the start does not make it a click again.
    if (!m_dragged && (event->position() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragged = true;
    const auto oldAnchor = m_anchor;
    const auto oldPosition = m_position;
    if (const auto point = textPointAt(event->position(), true))
        m_position = point;
    selectionChanged(oldAnchor, oldPosition);
    const qreal y = event->position().y();
    if (y < 0 || y > viewport()->height()) {
        if (!m_autoScroll.isActive())
            m_autoScroll.start();
    } else {
        m_autoScroll.stop();
    }
}

void FeedView::autoScrollTick()
{
    const qreal y = m_lastMouse.y();
    // How far the pointer is past the edge, negative above and positive below. Since it is read
    // from the last mouse position, scrolling goes on while the pointer rests outside and sends no
    // events.
    const qreal beyond = y < 0 ? y : y > viewport()->height() ? y - viewport()->height() : 0;
    if (beyond == 0 || !m_selecting) {
        m_autoScroll.stop();
        return;
    }
    // A drag past the edge is the user's own scrolling.
    QScrollBar* bar = verticalScrollBar();
    // The farther out, the faster, up to 60 pixels a tick. The value is set without the
    // programmatic mark, so scrollContentsBy measures the new rows before the selection is
    // extended into them.
    bar->setValue(bar->value() + int(std::clamp<qreal>(beyond, -60, 60)));
    const auto oldAnchor = m_anchor;
    const auto oldPosition = m_position;
    if (const auto point = textPointAt(m_lastMouse, true))
        m_position = point;
    selectionChanged(oldAnchor, oldPosition);
}

void FeedView::mouseReleaseEvent(QMouseEvent* event)
{
    m_autoScroll.stop();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    if (m_sidewaysDrag) {
        m_sidewaysDrag.reset();
        viewport()->update();
        return;
    }
    const bool click = !m_dragged;
    m_selecting = false;
    if (!click || !m_model)
        return;
    // A plain click leaves no selection behind, and may open a link or a row's part.
    clearSelection();
    const qsizetype row = rowAt(event->position());
    if (row < 0)
        return;
    FeedRowPainter* rowPainter = painter(row);
    const QRectF rect = rowRect(row);
    const QPointF local(event->position().x() - rect.left(), event->position().y() + scrollOffset() - rect.top());
    const QPointF inTexts = unscrolled(row, rowPainter, local);
    for (int t = 0; t < rowPainter->textCount(); ++t) {
        const QPointF inText = inTexts - rowPainter->textOrigin(t);
        const QString href = rowPainter->text(t)->documentLayout()->anchorAt(inText);
        // Any link uses the click up, also one with a refused scheme, which then does nothing. The
        // signal is sent whether or not the view opens links itself.
        if (!href.isEmpty()) {
            if (allowedLink(href)) {
                const QUrl url(href);
                Q_EMIT linkActivated(url);
                if (openLinks)
                    QDesktopServices::openUrl(url);
            }
            return;
        }
    }
    // Comes after the links, so a link inside a clickable part wins. The action is looked up at
    // the point as seen, without the sideways shift.
    if (const auto action = rowPainter->actionAt(local))
        runAction(row, *action);
}

void FeedView::runAction(qsizetype row, const FeedRowAction& action)
{
    const QString id = m_model->rowId(row);
    switch (action.kind) {
    // Flips one bit and leaves the others: state 1 with bit 2 becomes 3, and a second click makes
    // it 1 again.
    case FeedRowAction::Kind::toggle: setRowState(id, rowState(id) ^ action.bit); break;
    case FeedRowAction::Kind::copy:
        QApplication::clipboard()->setText(action.text);
        m_copiedRow = id;
        m_copiedPart = action.part;
        // Starting a running timer begins its time anew, so copying again keeps the mark visible
        // for the full time.
        m_copiedTimer.start();
        updateRows(row, row);
        break;
    case FeedRowAction::Kind::activate: Q_EMIT rowActivated(id, action.name); break;
    }
}

void FeedView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto point = textPointAt(event->position(), false);
    if (!point)
        return;
    FeedRowPainter* rowPainter = painter(point->row);
    // A cursor needs a document that is not const, but here it only finds the word's bounds and
    // edits nothing.
    QTextCursor cursor(const_cast<QTextDocument*>(rowPainter->text(point->text)));
    cursor.setPosition(point->position);
    cursor.select(QTextCursor::WordUnderCursor);
    const auto oldAnchor = m_anchor;
    const auto oldPosition = m_position;
    m_anchor = FeedTextPoint{point->row, point->text, cursor.selectionStart()};
    m_position = FeedTextPoint{point->row, point->text, cursor.selectionEnd()};
    m_selecting = false;
    m_dragged = true; // the release that follows is not a click
    selectionChanged(oldAnchor, oldPosition);
}

void FeedView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void FeedView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    // popup returns at once and the menu outlives this call, so it has to delete itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const qsizetype row = rowAt(event->pos());
    if (row >= 0) {
        const QString all = painter(row)->copyAllText();
        if (!all.isEmpty()) {
            // The text is captured by value, since the row and its painter may be gone by the time
            // the item is chosen.
            menu->addAction(u"Скопировать сообщение"_s, this, [all] { QApplication::clipboard()->setText(all); });
            menu->addSeparator();
        }
    }
    QAction* copyAction = menu->addAction(u"Копировать"_s, this, &FeedView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu->popup(event->globalPos());
}

bool FeedView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseMove && m_model) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // While the left button is held the hover state stays as it was, and the move goes on to
        // mouseMoveEvent for selecting or dragging.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            const qsizetype row = rowAt(mouse->position());
            QString id;
            int part = -1;
            int sideways = -1;
            Qt::CursorShape shape = Qt::ArrowCursor;
            if (row >= 0) {
                FeedRowPainter* rowPainter = painter(row);
                const QRectF rect = rowRect(row);
                const QPointF local(mouse->position().x() - rect.left(),
                                    mouse->position().y() + scrollOffset() - rect.top());
                id = m_model->rowId(row);
                part = rowPainter->partAt(local);
                if (const auto scrolled = sidewaysAt(rowPainter, local); scrolled && scrolled->maxOffset() > 0)
                    sideways = scrolled->id;
                const QPointF inTexts = unscrolled(row, rowPainter, local);
                bool overLink = false;
                bool overText = false;
                for (int t = 0; t < rowPainter->textCount(); ++t) {
                    const QPointF inText = inTexts - rowPainter->textOrigin(t);
                    const QTextDocument* doc = rowPainter->text(t);
                    if (QRectF(QPointF(), doc->size()).contains(inText)) {
                        overText = true;
                        overLink = !doc->documentLayout()->anchorAt(inText).isEmpty();
                    }
                }
                // A part shows the hand only if a click there would do something. Both the links
                // and the actions are found as in mouseReleaseEvent, so the cursor agrees with
                // what a click does.
                shape = overLink || (part >= 0 && rowPainter->actionAt(local)) ? Qt::PointingHandCursor
                      : overText                                                ? Qt::IBeamCursor
                                                                                : Qt::ArrowCursor;
            }
            viewport()->setCursor(shape);
            if (id != m_hoverRow || part != m_hoverPart || sideways != m_hoverSideways) {
                const QString oldRow = m_hoverRow;
                m_hoverRow = id;
                m_hoverPart = part;
                m_hoverSideways = sideways;
                // The row left behind is known only by its id, and its number may have changed
                // since, so it is searched for. Both rows need a repaint, as one loses the hover
                // look and the other gains it.
                for (qsizetype r = 0; r < m_model->count() && !oldRow.isEmpty(); ++r)
                    if (m_model->rowId(r) == oldRow) {
                        updateRows(r, r);
                        break;
                    }
                updateRows(row, row);
            }
        }
    } else if (event->type() == QEvent::ToolTip && m_model) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype row = rowAt(help->pos());
        QString tip;
        if (row >= 0) {
            const QRectF rect = rowRect(row);
            tip = painter(row)->toolTipAt(QPointF(help->pos().x() - rect.left(),
                                                  help->pos().y() + scrollOffset() - rect.top()));
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            // A tooltip guesses rich text from the text itself; escaped text alone is then shown
            // with its entities, so the plain text goes in as a paragraph that is read as such.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), viewport());
        return true;
    } else if (event->type() == QEvent::Leave && !m_hoverRow.isEmpty()) {
        m_hoverRow.clear();
        m_hoverPart = -1;
        m_hoverSideways = -1;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace zuvex
