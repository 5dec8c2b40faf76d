/*
 * Draws a gallery of picture tiles and pulls in pictures for the part of it on screen. Painting,
 * resizing, showing, new tiles and finished pictures all call queueRefresh, which folds them into
 * one later refresh. That pass pins the wanted paths in the cache, starts fetches while slots are
 * free and runs the spinner if a visible tile still waits. Bytes come back through arrived, are
 * decoded later and land in the cache or in m_undecodable, from which state tells paintTile what
 * to draw. Results are filed by path, not by index, so they still fit after the tiles are
 * replaced.
 */
#include "App/Cabinet/StudioGrid.h"

#include "App/Cabinet/PictureDecoder.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ToolTip.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int captionPadX = 10;
constexpr int captionPadY = 8;

QFont captionFont()
{
    return Theme::font(Theme::captionSize);
}

// The part of `image` that covers `target` at the same aspect, from the middle.
QRectF middleOf(const QImage& image, const QRectF& target)
{
    const double iw = image.width();
    const double ih = image.height();
    const double aspect = target.width() / target.height();
    // A wider image loses its sides, a taller one its top and bottom. For a 200 by 150 target the
    // aspect is 4/3: a 600 by 300 image gives w = 400 and the part (100, 0, 400, 300), while a 400
    // by 600 image gives h = 300 and (0, 150, 400, 300).
    if (iw / ih > aspect) {
        const double w = ih * aspect;
        return {(iw - w) / 2, 0, w, ih};
    }
    const double h = iw / aspect;
    return {0, (ih - h) / 2, iw, h};
}

} // namespace

StudioGrid::StudioGrid(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_pictures(new StudioPictures(store, this))
{
    setObjectName(u"studioGrid"_s);
    // Without tracking, moves would be reported only while a button is held, and plain pointing
    // would not reach setHover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    for (QVariantAnimation* hover : {&m_hoverIn, &m_hoverOut}) {
        hover->setDuration(150);
        hover->setEasingCurve(QEasingCurve::OutCubic);
        connect(hover, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    m_hoverIn.setStartValue(0.0);
    m_hoverIn.setEndValue(1.0);
    m_hoverOut.setStartValue(1.0);
    m_hoverOut.setEndValue(0.0);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(1000);
    m_spin.setLoopCount(-1);
    connect(m_pictures, &StudioPictures::arrived, this, &StudioGrid::arrived);
    // The path leaves m_loading to free its slot and enters m_failed so that the next refresh does
    // not ask for it again straight away.
    connect(m_pictures, &StudioPictures::missing, this, [this](const QString& path) {
        m_loading.remove(path);
        m_failed.insert(path);
        queueRefresh();
    });
    // A spinner step repaints just the picture areas of waiting tiles in view, not their captions
    // or the finished pictures.
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] {
        const GalleryGrid g = grid();
        const QRect seen = visibleArea();
        for (int i = 0; i < m_tiles.size(); ++i) {
            const QRect r = g.tileRect(i);
            if (r.intersects(seen) && state(i) == State::waiting)
                update(r.left(), r.top(), r.width(), pictureHeight);
        }
    });
}

void StudioGrid::setTiles(QList<Tile> tiles)
{
    m_tiles = std::move(tiles);
    // These are indexes into the old list, so they must not outlive it. m_loading is left alone: a
    // path still on its way is not requested twice if the new tiles use it too.
    m_hover = m_unhover = m_pressed = -1;
    m_current = m_tiles.isEmpty() ? -1 : 0;
    // A tile that failed before is tried again once it shows anew.
    m_failed.clear();
    updateGeometry();
    update();
    queueRefresh();
}

// A caption font 14 points high gives 150 + 14 + 2 * 8 = 180. The caption box in paintTile relies
// on this sum.
int StudioGrid::tileHeight() const
{
    return pictureHeight + QFontMetrics(captionFont()).height() + 2 * captionPadY;
}

// A tile whose fetch failed counts as waiting, as does an index out of range, so both look the
// same to a caller.
StudioGrid::State StudioGrid::state(int index) const
{
    if (index < 0 || index >= m_tiles.size())
        return State::waiting;
    const QString& path = m_tiles.at(index).path;
    if (m_cache.contains(path))
        return State::shown;
    if (m_undecodable.contains(path))
        return State::undecodable;
    return State::waiting;
}

int StudioGrid::heightForWidth(int width) const
{
    return GalleryGrid(width, tileHeight(), int(m_tiles.size())).height();
}

QSize StudioGrid::sizeHint() const
{
    const int w = std::max(width(), GalleryGrid::minTile);
    return {w, heightForWidth(w)};
}

// visibleRegion is already clipped by the parent widgets, so inside a scroll area this is the part
// scrolled into view. A hidden grid gives an empty rectangle, which makes refresh want nothing.
QRect StudioGrid::visibleArea() const
{
    if (!isVisible())
        return {};
    return visibleRegion().boundingRect();
}

// Device pixels for the widest tile, so a cached picture still fits after the columns change
// width. Rounding up avoids falling a pixel short: at a ratio of 1.25 the height 187.5 becomes
// 188.
QSize StudioGrid::decodeSize() const
{
    const double ratio = devicePixelRatioF();
    return {int(std::ceil(GalleryGrid::maxTile * ratio)), int(std::ceil(pictureHeight * ratio))};
}

void StudioGrid::queueRefresh()
{
    if (m_refreshQueued)
        return;
    // The flag lets one timer serve any number of calls before it fires. It is cleared before
    // refresh runs, so a call made during the refresh queues another one.
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void StudioGrid::refresh()
{
    const QRect seen = visibleArea();
    const GalleryGrid g = grid();
    // The bottom of a QRect is its last row of pixels, so 1 is added to get the edge: a view 300
    // high from 0 has bottom 299 and ends at 300. The last argument asks for one row ahead.
    const QList<int> order = seen.isEmpty() ? QList<int>() : g.fetchOrder(seen.top(), seen.bottom() + 1, 1);
    QSet<QString> wanted;
    for (const int i : order)
        if (!m_tiles.at(i).path.isEmpty())
            wanted.insert(m_tiles.at(i).path);
    // What is in view or just ahead stays; a failure out of view is forgotten, so it is tried again.
    m_cache.setPinned(wanted);
    for (auto it = m_failed.begin(); it != m_failed.end();)
        it = wanted.contains(*it) ? std::next(it) : m_failed.erase(it);

    bool spinning = false;
    for (const int i : order) {
        const QString& path = m_tiles.at(i).path;
        if (state(i) == State::waiting && g.tileRect(i).intersects(seen))
            spinning = true;
        if (path.isEmpty() || m_cache.contains(path) || m_undecodable.contains(path) || m_loading.contains(path)
            || m_failed.contains(path))
            continue;
        // The loop goes on instead of stopping, because later tiles must still be checked for the
        // spinner. Tiles passed over here get their turn when an arrival or a miss frees a slot
        // and queues a refresh.
        if (m_loading.size() >= parallelFetches)
            continue;
        fetch(path);
    }
    if (spinning && m_spin.state() != QAbstractAnimation::Running)
        m_spin.start();
    else if (!spinning)
        m_spin.stop();
}

void StudioGrid::fetch(QString path)
{
    // Nothing is recorded without a connection, so the path stays eligible and a later refresh
    // tries it again.
    if (!m_pictures->connected())
        return;
    m_loading.insert(path);
    m_fetched.append(path);
    m_pictures->fetch(path);
}

void StudioGrid::arrived(const QString& path, const QByteArray& bytes)
{
    // The path stays in m_loading until the decode is done, so parallelFetches limits requests and
    // pending decodes together. It has to leave before queueRefresh, or the freed slot would not
    // be seen.
    decodePictureLater(this, bytes, decodeSize(), PictureFit::fill, [this, path](QImage image) {
        m_loading.remove(path);
        if (image.isNull())
            m_undecodable.insert(path);
        else
            m_cache.insert(path, std::move(image));
        update();
        queueRefresh();
    });
}

bool StudioGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tile's own hint wins over its caption. Between tiles an open tip is hidden and the
        // event ignored.
        const int index = grid().tileAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const Tile& tile = m_tiles.at(index);
        QToolTip::showText(help->globalPos(), plainToolTip(tile.hint ? *tile.hint : tile.caption), this,
                           grid().tileRect(index));
        return true;
    }
    return QWidget::event(event);
}

void StudioGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const GalleryGrid g = grid();
    const QRect exposed = event->rect();
    // The extra 4 points cover the hover growth: a tile 180 high scaled by 1.01 reaches 0.9 points
    // past its top and bottom. The fifth point below makes up for the inclusive bottom of QRect.
    const auto [first, last] = g.rowsIn(exposed.top() - 4, exposed.bottom() + 5);
    for (int row = first; row <= last; ++row)
        for (int i = row * g.columns(); i < std::min<int>(int(m_tiles.size()), (row + 1) * g.columns()); ++i)
            paintTile(p, i, g.tileRect(i));
    // What came into view may want fetching; never from inside the paint itself.
    queueRefresh();
}

void StudioGrid::paintTile(QPainter& p, int index, const QRect& rect)
{
    const Tokens t = Theme::tokens();
    const Tile& tile = m_tiles.at(index);
    // A finished hover-in holds at 1, while a hover-out counts only as it runs. There is one
    // hover-out animation, so when the pointer crosses several tiles quickly, the last one left
    // fades and the earlier ones drop back at once.
    double lift = 0;
    if (index == m_hover)
        lift = m_hoverIn.state() == QAbstractAnimation::Running ? m_hoverIn.currentValue().toDouble() : 1.0;
    else if (index == m_unhover && m_hoverOut.state() == QAbstractAnimation::Running)
        lift = m_hoverOut.currentValue().toDouble();

    p.save();
    const QPointF centre = QRectF(rect).center();
    const double scale = 1 + 0.01 * lift;
    // Moving the centre to the origin and back makes the tile grow evenly about its middle, while
    // the drawing below keeps using rect unscaled.
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), 12, 12);
    p.setClipPath(shape);
    p.fillRect(rect, withOpacity(t.primary, 0.11));
    const QRect picture(rect.left(), rect.top(), rect.width(), pictureHeight);
    p.fillRect(picture, withOpacity(t.primary, 0.07));

    switch (state(index)) {
    case State::shown: {
        // The pointer can be used unchecked because state has just found this path in the cache.
        const QImage* image = m_cache.find(tile.path);
        p.drawImage(QRectF(picture), *image, middleOf(*image, QRectF(picture)));
        break;
    }
    case State::undecodable: {
        // A format Qt cannot show here: a picture sign over the file's name.
        p.setPen(t.tertiary);
        p.setFont(symbolFont(28));
        p.drawText(QRect(picture.left(), picture.top() + 36, picture.width(), 40), Qt::AlignCenter,
                   symbolGlyph(u"photo"));
        p.setPen(t.secondary);
        p.setFont(captionFont());
        const QString name = QFontMetrics(captionFont())
                                 .elidedText(studioFileName(tile.path), Qt::ElideMiddle, picture.width() - 2 * captionPadX);
        p.drawText(QRect(picture.left(), picture.top() + 84, picture.width(), 20), Qt::AlignCenter, name);
        break;
    }
    case State::waiting: {
        p.setPen(QPen(t.secondary, 2, Qt::SolidLine, Qt::RoundCap));
        const QRectF spinner(picture.center().x() - 6, picture.center().y() - 6, 12, 12);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign turns
        // the arc clockwise, and 270 * 16 leaves a quarter of the circle open.
        p.drawArc(spinner, int(-m_spin.currentValue().toDouble() * 16), 270 * 16);
        break;
    }
    }

    p.setPen(t.secondary);
    p.setFont(captionFont());
    // With a 14 point font the part under the picture is 30 high, and taking off both paddings
    // leaves 14 for the text.
    const QRect caption(rect.left() + captionPadX, picture.bottom() + 1 + captionPadY, rect.width() - 2 * captionPadX,
                        rect.bottom() - picture.bottom() - 2 * captionPadY);
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(captionFont()).elidedText(tile.caption, Qt::ElideRight, caption.width()));

    // The clip has to go first, or it would cut the outer part of the border stroke, above all the
    // 2 point focus ring.
    p.setClipping(false);
    const bool focused = hasFocus() && m_keyboard && index == m_current;
    // The opacity slides from 0.13 at rest to 0.6 when fully lifted; at a lift of 0.5 it is 0.3 +
    // 0.065 = 0.365.
    const QColor border = focused ? t.accentInk : lift > 0 ? withOpacity(t.accentInk, 0.6 * lift + 0.13 * (1 - lift))
                                                           : withOpacity(t.primary, 0.13);
    p.setPen(QPen(border, focused ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.restore();
}

void StudioGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    queueRefresh();
}

void StudioGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    queueRefresh();
}

void StudioGrid::hideEvent(QHideEvent* event)
{
    // The spinner needs no restart here: showEvent queues a refresh, which starts it again if a
    // tile still waits.
    m_spin.stop();
    QWidget::hideEvent(event);
}

void StudioGrid::setHover(int index)
{
    if (index == m_hover)
        return;
    // The old tile is noted before m_hover changes. Stopping first makes the animation begin again
    // from its start value even if it was still running for another tile.
    if (m_hover >= 0) {
        m_unhover = m_hover;
        m_hoverOut.stop();
        m_hoverOut.start();
    }
    m_hover = index;
    if (m_hover >= 0) {
        m_hoverIn.stop();
        m_hoverIn.start();
    }
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void StudioGrid::mouseMoveEvent(QMouseEvent* event)
{
    setHover(grid().tileAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void StudioGrid::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? grid().tileAt(event->position().toPoint()) : -1;
    // The focus ring is for keyboard use; a click does not leave one behind.
    m_keyboard = false;
    QWidget::mousePressEvent(event);
}

void StudioGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = grid().tileAt(event->position().toPoint());
    // A click counts when press and release fall on the same tile; sliding off before letting go
    // cancels it.
    const bool click = event->button() == Qt::LeftButton && index >= 0 && index == m_pressed;
    m_pressed = -1;
    if (click) {
        setCurrent(index);
        Q_EMIT activated(index);
    }
    QWidget::mouseReleaseEvent(event);
}

void StudioGrid::leaveEvent(QEvent* event)
{
    setHover(-1);
    QWidget::leaveEvent(event);
}

void StudioGrid::setCurrent(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    m_current = index;
    update();
    // Keyboard moves keep the tile in view of the section's scrolling column.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            // Margins of half the tile plus 12 around its centre bring the whole tile into view:
            // 152 by 102 for one of 280 by 180. The search ends at the nearest scroll area.
            if (area->widget()) {
                const QRect r = grid().tileRect(index);
                const QPoint at = mapTo(area->widget(), r.center());
                area->ensureVisible(at.x(), at.y(), r.width() / 2 + 12, r.height() / 2 + 12);
            }
            break;
        }
    }
}

void StudioGrid::keyPressEvent(QKeyEvent* event)
{
    if (m_tiles.isEmpty())
        return QWidget::keyPressEvent(event);
    const int columns = grid().columns();
    // Left and right run through the list across row ends. Up and down keep the column or do
    // nothing: with 7 tiles in 3 columns, down from 3 reaches 6, but from 4 it would be 7, so the
    // selection stays. These keys return without calling the base class, which would pass them on
    // to the parent.
    const int at = std::max(0, m_current);
    m_keyboard = true;
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrent(std::max(0, at - 1));
        return;
    case Qt::Key_Right:
        setCurrent(std::min<int>(int(m_tiles.size()) - 1, at + 1));
        return;
    case Qt::Key_Up:
        if (at - columns >= 0)
            setCurrent(at - columns);
        return;
    case Qt::Key_Down:
        if (at + columns < m_tiles.size())
            setCurrent(at + columns);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        setCurrent(at);
        Q_EMIT activated(at);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void StudioGrid::focusInEvent(QFocusEvent* event)
{
    // Focus gained by a click or by the window becoming active shows no ring until a key is
    // pressed.
    m_keyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (m_current < 0 && !m_tiles.isEmpty())
        m_current = 0;
    update();
    QWidget::focusInEvent(event);
}

void StudioGrid::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace zuvex
