#pragma once

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

class QPainter;
class QTextDocument;

namespace zuvex {

//! A place in the selectable text of a feed: a row, one of its texts, a character position.
struct FeedTextPoint
{
    qsizetype row = 0;
    int text = 0;
    int position = 0;

    auto operator<=>(const FeedTextPoint&) const = default;
};

//! What a click on a row's part does.
struct FeedRowAction
{
    enum class Kind {
        //! Flips one bit of the row's view state (an expanded thinking row, an open output block).
        toggle,
        //! Puts `text` on the clipboard and marks the part as copied for a moment.
        copy,
        //! Hands `name` to whoever hosts the view (an agent card's open action).
        activate,
    };

    Kind kind = Kind::toggle;
    quint32 bit = 0;
    QString text;
    QString name;
    //! Identifies the part, so that the view can say which one was just copied.
    int part = 0;
};

//! A part of a row whose lines do not wrap: its content scrolls sideways inside `viewport`
//! (row coordinates) when it is wider.
struct FeedSideways
{
    //! Names the part within its row; the view keeps the part's offset under it.
    int id = 0;
    QRectF viewport;
    qreal contentWidth = 0;

    //! Whole points, so that the last column of the content can be reached.
    qreal maxOffset() const { return std::ceil(std::max<qreal>(0, contentWidth - viewport.width())); }
};

//! What a painter needs of the view while painting one row.
struct FeedPaintState
{
    //! The rectangle of the viewport to draw, in the row's coordinates.
    QRectF exposed;
    //! Per selectable text of the row, the selected range (empty when none).
    QList<std::pair<int, int>> selected;
    QColor highlight;
    QColor highlightedText;
    //! The part that was just copied, or -1.
    int copiedPart = -1;
    //! The part under the pointer, or -1.
    int hoveredPart = -1;
    //! The current time in milliseconds, for live figures and pulsing dots.
    qint64 nowMs = 0;
    //! How far each sideways part is scrolled, by its id (absent: not at all).
    QHash<int, qreal> sideways;

    qreal sidewaysOffset(int id) const { return sideways.value(id); }
};

//! Lays out and paints one feed row into a rectangle of the width it was laid out at, answers
//! hit tests, and lists its selectable texts and clickable parts. A painter is a cache the view
//! may drop at any time; everything that must last lives in the row data and the view state.
class FeedRowPainter
{
public:
    virtual ~FeedRowPainter();

    //! Lays the row out for `width`; gives its height.
    virtual qreal layout(qreal width) = 0;
    virtual void paint(QPainter& painter, const FeedPaintState& state) const = 0;

    //! The row's selectable texts in reading order and where each sits in the row.
    virtual int textCount() const { return 0; }
    virtual const QTextDocument* text(int /*index*/) const { return nullptr; }
    virtual QPointF textOrigin(int /*index*/) const { return {}; }

    //! The clickable part under a point (row coordinates).
    virtual std::optional<FeedRowAction> actionAt(QPointF /*point*/) const { return std::nullopt; }
    //! The id of the part under a point for hover feedback, or -1.
    virtual int partAt(QPointF /*point*/) const { return -1; }
    //! Where, from the row's top, the last in-place refresh changed it; 0 for the whole row.
    virtual qreal changedTop() const { return 0; }
    //! The hover help of the part under a point; empty for none.
    virtual QString toolTipAt(QPointF /*point*/) const { return {}; }
    //! What "Скопировать сообщение" copies; empty hides the item.
    virtual QString copyAllText() const { return {}; }
    //! The row keeps moving (a pulsing dot, a live clock) while it is on screen.
    virtual bool animates(qint64 /*nowMs*/) const { return false; }
    //! The parts whose content scrolls sideways, as laid out.
    virtual QList<FeedSideways> sideways() const { return {}; }
    //! Cheap height guess for a width, used until the row is laid out.
    virtual qreal estimate(qreal width) const = 0;
    //! Part of the row's text is still to be written (a huge text goes in slice by slice).
    virtual bool pending() const { return false; }
    //! Writes more of a pending text until the deadline; the view lays the row out again after.
    virtual bool grow(const QDeadlineTimer& /*deadline*/) { return false; }
};

//! The rows a feed view shows, with per-row change signals: a change of one row re-measures and
//! repaints only that row.
class FeedViewModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~FeedViewModel() override;

    virtual qsizetype count() const = 0;
    virtual QString rowId(qsizetype index) const = 0;
    //! A new painter for the row; `state` is the row's view state bits.
    virtual std::unique_ptr<FeedRowPainter> painter(qsizetype index, quint32 state) const = 0;
    //! Brings a painter made for this row up to date in place (a streamed delta); false when it
    //! must be made anew.
    virtual bool refresh(FeedRowPainter& /*painter*/, qsizetype /*index*/) const { return false; }
    //! A height guess without laying anything out.
    virtual qreal estimate(qsizetype index, qreal width) const = 0;
    //! Rows keep coming in a burst (a catch-up applied batch after batch): rows measured now off
    //! screen would mostly leave again. `rowsSettled` says when it is over.
    virtual bool rowsComing() const { return false; }

Q_SIGNALS:
    void rowsInserted(qsizetype first, qsizetype count);
    void rowsChanged(qsizetype first, qsizetype count);
    void rowsRemoved(qsizetype first, qsizetype count);
    //! Everything may have changed (the host replaced the feed or restyled the rows).
    void reset();
    //! The burst of rows that were coming is over.
    void rowsSettled();
};

} // namespace zuvex
