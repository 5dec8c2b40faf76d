#pragma once

#include "App/Kit/ChatScroll.h"
#include "App/Kit/FeedRowPainter.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <tuple>

class QVariantAnimation;

namespace zuvex {

//! A virtualized feed of rows drawn by row painters. Rows are measured when they come into
//! view (an estimate stands in for the others), positions come from prefix sums, a change
//! signal of the model re-measures and repaints only the rows it names, and the laid-out
//! painters are a bounded cache. The view follows its end while its scroll position is at the
//! end, holds one text selection across its rows, and keeps the rows' view state (expanded,
//! open) by row id for as long as the row exists.
//!
//! Its cost is bounded whatever comes: the changes of a row are applied once per frame, a view
//! that is not shown lays nothing out and keeps no painter, one that is shown keeps those of
//! the rows within a screen's height of what it shows, and a huge text is written and laid
//! out a slice at a time between events.
class FeedView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit FeedView(QWidget* parent = nullptr);
    ~FeedView() override;

    void setModel(FeedViewModel* model);
    FeedViewModel* model() const { return m_model; }

    //! Space around the rows and between them.
    void setContentMargins(QMargins margins);
    void setRowSpacing(qreal spacing);
    //! How many laid-out rows are kept beyond those on screen and in the selection, the least
    //! recently used going first; without a limit (the default, or a negative one) the rows
    //! within a screen's height above and below the screen are kept and no others.
    void setCacheLimit(int limit);

    bool following() const { return m_scroll.following(); }
    void setFollowing(bool following);
    //! A request to scroll to the end (the chat screen's jump counter): animated, and following.
    void jumpToEnd();
    int jumps() const { return m_jumps; }

    //! The rows' view state bits by row id; they outlive any layout of the row.
    quint32 rowState(const QString& rowId) const { return m_rowState.value(rowId); }
    void setRowState(const QString& rowId, quint32 state);

    // --- selection and copying
    bool hasSelection() const { return m_anchor && m_position && *m_anchor != *m_position; }
    QString selectedText() const;
    void clearSelection();
    void copy();

    // --- geometry, for the host and for tests
    qreal contentHeight() const;
    qreal scrollOffset() const;
    FeedGeometry geometryNow() const;
    //! The row's rectangle in content coordinates.
    QRectF rowRect(qsizetype row) const;
    //! The row under a viewport point, or -1.
    qsizetype rowAt(QPointF viewportPoint) const;
    //! Rows visible now, as [first, last], or {-1,-1} when there are none.
    std::pair<qsizetype, qsizetype> visibleRows() const;
    bool isExact(qsizetype row) const { return m_metrics.value(row).exact; }
    qsizetype cachedPainterCount() const { return m_painters.size(); }
    //! Row layouts done so far (a count, for tests and benchmarks).
    qint64 layoutCount() const { return m_layouts; }
    //! A laid-out painter of the row, laying it out now when needed; changes waiting for the
    //! next frame are applied first.
    const FeedRowPainter* painterFor(qsizetype row);
    //! Applies now the row changes that wait for the next frame (for tests and benchmarks).
    void applyChanges();
    //! Measures every row that is still an estimate in slices; for tests and benchmarks.
    void measureAll();
    //! How far a row's sideways part (a code block, a tool's input or output) is scrolled.
    qreal sidewaysOffset(qsizetype row, int part);

Q_SIGNALS:
    void followingChanged(bool following);
    //! A row's own action (such as an agent card's open) was clicked.
    void rowActivated(const QString& rowId, const QString& name);
    //! A link of an allowed scheme (http, https, mailto) was clicked; the view also opens it
    //! with the desktop unless `openLinks` is off.
    void linkActivated(const QUrl& url);

public:
    //! Whether a link click opens the desktop's handler (tests turn it off).
    bool openLinks = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Metric
    {
        qreal height = 0;
        qreal width = 0;
        bool exact = false;
    };
    struct Cached
    {
        std::shared_ptr<FeedRowPainter> painter;
        quint64 used = 0;
        qreal width = -1;
    };

    qreal rowWidth() const;
    qreal rowTop(qsizetype row) const;
    void ensurePrefix() const;
    void markDirty(qsizetype from);
    //! The row's painter, laid out at the current width now when it is not.
    FeedRowPainter* painter(qsizetype row);
    //! The row's painter if it is laid out at the current width; never lays anything out.
    const FeedRowPainter* laidOut(qsizetype row) const;
    //! A row's height changed, its first `kept` points staying: repaints what moved below,
    //! unless a comparison is running.
    void rowMoved(qsizetype row, qreal kept);
    //! Where the rows on screen are, by id, in viewport coordinates; the last entry marks the
    //! content's end.
    QList<std::pair<QString, QRectF>> screenRows() const;
    //! Repaints the band of the viewport where rows now stand elsewhere than in `before`.
    void repaintMoved(const QList<std::pair<QString, QRectF>>& before);
    //! Lays out what is on screen and repaints it; asked for by a paint that found a row not
    //! laid out.
    void layoutPass();
    //! Rows came or went: settles the offset, lays out and repaints the screen.
    void rowsMoved(const FeedGeometry& before, std::optional<std::pair<qsizetype, qreal>> anchor);
    //! Lays out the row if it is not exact at the current width; true when its height changed.
    bool measure(qsizetype row);
    void measureVisible();
    //! The rows that intersect [top, bottom) in content coordinates, or {-1,-1}.
    std::pair<qsizetype, qsizetype> rowsIn(qreal top, qreal bottom) const;
    //! The rows whose painters a view without a cache limit keeps.
    std::pair<qsizetype, qsizetype> keptRows() const;
    void trimCache();
    //! Writes and lays out more of the pending huge texts of the kept rows, for one slice.
    void growRows();
    //! A row whose layout is not current gets its estimate and no painter.
    void forget(qsizetype row);
    void updateScrollRange();
    //! Sets the scroll position from code: never counts as the user's own movement.
    void setOffset(qreal offset);
    void scrollToEndNow();
    //! After heights changed: the end stays in view while following, otherwise the first
    //! visible row keeps its place.
    void settle(const FeedGeometry& before, std::optional<std::pair<qsizetype, qreal>> anchor);
    std::optional<std::pair<qsizetype, qreal>> anchorNow() const;
    void scheduleIdleMeasuring();
    void idleMeasure();
    void updateAnimationTimer();

    void onRowsInserted(qsizetype first, qsizetype count);
    void onRowsChanged(qsizetype first, qsizetype count);
    void onRowsRemoved(qsizetype first, qsizetype count);
    void onReset();

    std::optional<FeedTextPoint> textPointAt(QPointF viewportPoint, bool nearest);
    void updateRows(qsizetype first, qsizetype last);
    void selectionChanged(std::optional<FeedTextPoint> oldStart, std::optional<FeedTextPoint> oldEnd);
    void autoScrollTick();
    void runAction(qsizetype row, const FeedRowAction& action);

    // Sideways parts: lines that do not wrap scroll inside their box.
    //! The part under a row point, if any.
    static std::optional<FeedSideways> sidewaysAt(const FeedRowPainter* painter, QPointF local);
    //! A row point as the row's texts see it: inside a scrolled part, moved by its offset.
    QPointF unscrolled(qsizetype row, const FeedRowPainter* painter, QPointF local) const;
    qreal offsetOf(const QString& rowId, const FeedSideways& part) const;
    //! Sets a part's offset, clamped to its content, and repaints the row when it moved.
    bool scrollSideways(qsizetype row, const FeedSideways& part, qreal offset);
    //! The thin indicator under a part (row coordinates), and its thumb at `offset`.
    static QRectF indicatorTrack(const FeedSideways& part);
    static QRectF indicatorThumb(const FeedSideways& part, qreal offset);
    //! The row and its laid-out painter under a viewport point, with the point in row coordinates.
    std::optional<std::tuple<qsizetype, const FeedRowPainter*, QPointF>> rowPointAt(QPointF viewportPoint) const;

    QPointer<FeedViewModel> m_model;
    QList<Metric> m_metrics;
    //! The rows' ids, as the model last announced them.
    QList<QString> m_ids;
    mutable QList<qreal> m_tops;
    mutable qsizetype m_dirtyFrom = 0;
    QHash<QString, Cached> m_painters;
    QHash<QString, quint32> m_rowState;
    quint64 m_useClock = 0;
    qint64 m_layouts = 0;
    int m_cacheLimit = -1;
    qsizetype m_keptAfterTrim = 0;
    QMargins m_margins{20, 18, 20, 8};
    qreal m_spacing = 12;
    qreal m_offset = 0;
    qreal m_measuredWidth = -1;

    ChatScroll m_scroll;
    int m_jumps = 0;
    bool m_programmatic = false;
    //! While positive, offset changes do not blit: a comparison repaints what moved.
    int m_comparing = 0;
    bool m_passQueued = false;
    QVariantAnimation* m_jumpAnimation = nullptr;
    QTimer m_idleTimer;
    QTimer m_animationTimer;
    QTimer m_growTimer;
    //! Rows changed since the last frame, by id, and when that frame was.
    QSet<QString> m_changed;
    QTimer m_frameTimer;
    QElapsedTimer m_sinceFrame;

    // Selection
    std::optional<FeedTextPoint> m_anchor;
    std::optional<FeedTextPoint> m_position;
    bool m_selecting = false;
    bool m_dragged = false;
    QPointF m_pressPoint;
    QPointF m_lastMouse;
    QTimer m_autoScroll;

    // Feedback
    QString m_copiedRow;
    int m_copiedPart = -1;
    QTimer m_copiedTimer;
    QString m_hoverRow;
    int m_hoverPart = -1;
    int m_hoverSideways = -1;

    //! Offsets of the sideways parts by row id and part; they outlive the row's layout.
    QHash<QString, QHash<int, qreal>> m_sideways;
    struct SidewaysDrag
    {
        QString rowId;
        int part = 0;
        qreal startX = 0;
        qreal startOffset = 0;
    };
    std::optional<SidewaysDrag> m_sidewaysDrag;
};

} // namespace zuvex
