#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;
class QMimeData;

namespace zuvex {

//! Where a dragged card would land: on the card `id`, before or after it.
struct ReorderMarker
{
    QString id;
    bool after = false;
    bool operator==(const ReorderMarker&) const = default;
};

//! The drag state one list shares between its cards: the card being dragged and the marker.
class ReorderState final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<QString>& dragging() const { return m_dragging; }
    const std::optional<ReorderMarker>& marker() const { return m_marker; }
    void setDragging(std::optional<QString> id);
    void setMarker(std::optional<ReorderMarker> marker);

    //! Whether a drop event carries this list's own drag in progress: anything dragged in from
    //! elsewhere (another list, another application) is refused, whatever `dragging` says.
    bool isOwnDrag(const QMimeData* data) const { return data && data == m_ownDrag; }
    void setOwnDrag(const QMimeData* data) { m_ownDrag = data; }

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_dragging;
    std::optional<ReorderMarker> m_marker;
    const QMimeData* m_ownDrag = nullptr;
};

//! The drop handler of one card: the five drop operations over the shared state.
class ReorderDrop
{
public:
    using Move = std::function<void(const QString& draggedId, bool after)>;

    ReorderDrop(QString id, double height, ReorderState* state, bool enabled, Move move);

    //! After when the pointer lies strictly below half the card's height.
    static bool landsAfter(double y, double height) { return y > height * 0.5; }

    bool validateDrop() const;
    void dropEntered(double y);
    void dropUpdated(double y);
    void dropExited();
    bool performDrop(double y);

private:
    bool wants() const;

    QString m_id;
    double m_height;
    ReorderState* m_state;
    bool m_enabled;
    Move m_move;
};

//! The drag item's text: the kind, ":" and the id.
QString reorderDragText(const QString& kind, const QString& id);
//! `ids` with `dragged` moved before or after `target`; none when either is missing or they are
//! the same card.
std::optional<QList<QString>> reorderedIds(QList<QString> ids, const QString& dragged, const QString& target,
                                           bool after);

//! Makes a card a drag source and a drop target of its list: dims it while it is dragged and draws
//! the marker line on it. Owned by the card.
class Reorderable final : public QObject
{
    Q_OBJECT

public:
    using DragRunner = std::function<Qt::DropAction(QDrag*)>;

    Reorderable(QString kind, QString id, ReorderState* state, bool enabled, ReorderDrop::Move move,
                QWidget* card);

    //! How a started drag is run; the platform's by default. Tests deliver the drop events.
    static void setDragRunner(DragRunner runner);

    const QString& id() const { return m_id; }
    double height() const { return m_height; }
    bool enabled() const { return m_enabled; }
    //! The card's opacity: 0.4 while it is dragged.
    double opacity() const;
    //! The marker line drawn on the card, if any.
    std::optional<ReorderMarker> shownMarker() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Overlay;
    ReorderDrop drop() const;
    void startDrag();

    QString m_kind;
    QString m_id;
    QPointer<ReorderState> m_state;
    bool m_enabled;
    ReorderDrop::Move m_move;
    QWidget* m_card;
    QWidget* m_overlay;
    double m_height = 1;
    std::optional<QPoint> m_pressAt;
};

} // namespace zuvex
