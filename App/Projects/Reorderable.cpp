/*
 * Drag reordering of cards, built on one state object shared by a list's cards. A card's event
 * filter turns a left-button move into a drag and publishes its id in that state; the filters of
 * the cards under the pointer then set the marker, and a drop hands the dragged id to the move
 * callback. Each change of the state repaints the overlays, which draw the dimming and the marker
 * line. When the drag run returns, the source clears whatever is left of it.
 */
#include "App/Projects/Reorderable.h"

#include "App/Kit/Theme.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zuvex {

namespace {

// One runner serves every card in the process. It is created on first use, so it needs no set-up
// before the first drag.
Reorderable::DragRunner& dragRunner()
{
    static Reorderable::DragRunner runner = [](QDrag* drag) { return drag->exec(Qt::MoveAction); };
    return runner;
}

} // namespace

void ReorderState::setDragging(std::optional<QString> id)
{
    // Drag moves arrive in a stream, so equal values are dropped here to keep the overlays from
    // repainting for nothing.
    if (m_dragging != id) {
        m_dragging = std::move(id);
        Q_EMIT changed();
    }
}

void ReorderState::setMarker(std::optional<ReorderMarker> marker)
{
    if (m_marker != marker) {
        m_marker = std::move(marker);
        Q_EMIT changed();
    }
}

ReorderDrop::ReorderDrop(QString id, double height, ReorderState* state, bool enabled, Move move)
    : m_id(std::move(id)), m_height(height), m_state(state), m_enabled(enabled), m_move(std::move(move))
{
}

bool ReorderDrop::wants() const
{
    // A card never takes itself as a target, so hovering over the dragged card sets no marker.
    return m_enabled && m_state->dragging() && *m_state->dragging() != m_id;
}

bool ReorderDrop::validateDrop() const
{
    return wants();
}

void ReorderDrop::dropEntered(double y)
{
    // For a card 60 high, y = 30 marks "before" and y = 31 marks "after", since the middle itself
    // counts as before.
    if (wants())
        m_state->setMarker(ReorderMarker{m_id, landsAfter(y, m_height)});
}

void ReorderDrop::dropUpdated(double y)
{
    dropEntered(y);
}

void ReorderDrop::dropExited()
{
    // A marker that already names the next card stays, whichever order the events come in.
    if (m_state->marker() && m_state->marker()->id == m_id)
        m_state->setMarker(std::nullopt);
}

bool ReorderDrop::performDrop(double y)
{
    // This is a copy because the state is cleared below, and the move callback may change it too.
    const std::optional<QString> dragged = m_state->dragging();
    const bool valid = dragged && *dragged != m_id;
    if (valid && m_move)
        m_move(*dragged, landsAfter(y, m_height));
    // The drag state is cleared for a refused drop as well, so neither the dimming nor the marker
    // outlives it.
    m_state->setMarker(std::nullopt);
    m_state->setDragging(std::nullopt);
    return valid;
}

QString reorderDragText(const QString& kind, const QString& id)
{
    return kind + QLatin1Char(':') + id;
}

std::optional<QList<QString>> reorderedIds(QList<QString> ids, const QString& dragged, const QString& target,
                                           bool after)
{
    const qsizetype i = ids.indexOf(dragged);
    if (i < 0 || dragged == target)
        return std::nullopt;
    ids.removeAt(i);
    // The target is looked up after the removal because removing shifts the later indexes. Moving
    // a after c in [a, b, c] leaves [b, c], finds c at 1 and inserts at 2, giving [b, c, a].
    const qsizetype j = ids.indexOf(target);
    if (j < 0)
        return std::nullopt;
    ids.insert(after ? j + 1 : j, dragged);
    return ids;
}

//! Draws over the card: the dimming and the marker line; takes no input.
class Reorderable::Overlay final : public QWidget
{
public:
    Overlay(Reorderable* owner, QWidget* card) : QWidget(card), m_owner(owner)
    {
        // Mouse events pass through to the card below, whose filter starts the drags.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(card->rect());
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double opacity = m_owner->opacity();
        if (opacity < 1) {
            // The list's background over the card at the rest of the opacity shows the card
            // as if drawn at `opacity` on that background.
            QColor veil = palette().color(QPalette::Window);
            // At opacity 0.4 the veil is painted with alpha 0.6.
            veil.setAlphaF(float(1 - opacity));
            painter.fillRect(rect(), veil);
        }
        if (const std::optional<ReorderMarker> marker = m_owner->shownMarker()) {
            // The line is 3 pixels thick, inset by 4 on both sides, and lies along the bottom edge
            // for "after" or the top edge for "before".
            const QRectF line(4, marker->after ? height() - 3 : 0, width() - 8, 3);
            QPainterPath capsule;
            capsule.addRoundedRect(line, 1.5, 1.5);
            painter.fillPath(capsule, Theme::tokens().accent);
        }
    }

private:
    Reorderable* m_owner;
};

Reorderable::Reorderable(QString kind, QString id, ReorderState* state, bool enabled, ReorderDrop::Move move,
                         QWidget* card)
    : QObject(card)
    , m_kind(std::move(kind))
    , m_id(std::move(id))
    , m_state(state)
    , m_enabled(enabled)
    , m_move(std::move(move))
    , m_card(card)
    , m_overlay(new Overlay(this, card))
{
    card->setAcceptDrops(true);
    // The filter sees the card's events before the card does, so the card's class needs no drag
    // code of its own.
    card->installEventFilter(this);
    connect(state, &ReorderState::changed, m_overlay, qOverload<>(&QWidget::update));
}

void Reorderable::setDragRunner(DragRunner runner)
{
    // An empty runner restores the platform's drag, so the stored function is always callable.
    dragRunner() = runner ? std::move(runner) : [](QDrag* drag) { return drag->exec(Qt::MoveAction); };
}

double Reorderable::opacity() const
{
    // With no drag running the optional is empty and compares unequal to any id, which gives full
    // opacity.
    return m_state && m_state->dragging() == m_id ? 0.4 : 1.0;
}

std::optional<ReorderMarker> Reorderable::shownMarker() const
{
    if (!m_enabled || !m_state || !m_state->marker() || m_state->marker()->id != m_id)
        return std::nullopt;
    return m_state->marker();
}

ReorderDrop Reorderable::drop() const
{
    // Built anew for each event, so it uses the card's latest height and holds its own copies of
    // the id and the callback.
    return ReorderDrop(m_id, m_height, m_state, m_enabled, m_move);
}

void Reorderable::startDrag()
{
    if (!m_state)
        return;
    // Only locals after the drag: the card may be gone when it ends.
    QPointer<ReorderState> state(m_state);
    state->setDragging(m_id);
    // The lists keep a card while its drag runs, so its drag lives as long.
    QPointer<QDrag> drag = new QDrag(m_card);
    auto* data = new QMimeData;
    data->setText(reorderDragText(m_kind, m_id));
    drag->setMimeData(data);
    // This must be set before the drag runs, since the drop targets compare their event's data
    // with this pointer.
    state->setOwnDrag(data);
    dragRunner()(drag.data());
    // However the drag ended (dropped on a card, elsewhere, or cancelled), nothing of it stays.
    if (state) {
        // The drag owns the data and deletes it, so the pointer is forgotten before it can dangle.
        // The clearing below emits nothing if a drop has already done it.
        state->setOwnDrag(nullptr);
        state->setMarker(std::nullopt);
        state->setDragging(std::nullopt);
    }
    if (drag)
        drag->deleteLater();
}

bool Reorderable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_card || !m_state)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        // The height is kept at 1 or more, so the half-height test always has a real extent to
        // split.
        m_height = std::max(1, m_card->height());
        m_overlay->setGeometry(m_card->rect());
        m_overlay->raise();
        break;
    case QEvent::Show:
        m_height = std::max(1, m_card->height());
        break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            m_pressAt = e->position().toPoint();
        // The press is only remembered and still reaches the card, so plain clicks keep working.
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressAt.reset();
        break;
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Below the platform's drag distance the move counts as part of a click, so a slightly
        // unsteady hand starts no drag.
        if (m_enabled && m_pressAt && (e->buttons() & Qt::LeftButton)
            && (e->position().toPoint() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag because the card may be gone afterwards, and so that one
            // press starts at most one drag.
            m_pressAt.reset();
            startDrag();
            // Only a constant is returned here: no member may be touched once the drag has run.
            return true;
        }
        break;
    }
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        const ReorderDrop d = drop();
        if (!m_state->isOwnDrag(e->mimeData()) || !d.validateDrop()) {
            e->ignore();
            // Refused events are consumed too, so the card's own handlers never see them.
            return true;
        }
        e->setDropAction(Qt::MoveAction);
        e->accept();
        drop().dropEntered(e->position().y());
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Checked again on each move, since the shared state can change while the pointer stays
        // over the card.
        if (!m_state->isOwnDrag(e->mimeData()) || !drop().validateDrop()) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::MoveAction);
        e->accept();
        drop().dropUpdated(e->position().y());
        return true;
    }
    case QEvent::DragLeave:
        drop().dropExited();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!m_state->isOwnDrag(e->mimeData())) {
            e->ignore();
            return true;
        }
        // Acceptance follows the result, so a card dropped on itself is reported to the drag as
        // ignored.
        if (drop().performDrop(e->position().y())) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace zuvex
