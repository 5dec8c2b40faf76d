#pragma once

#include "App/Cabinet/GalleryLogic.h"
#include "App/State/StudioPictures.h"

#include <QSet>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace zuvex {

class RelayStore;

//! The gallery's tiles as one widget: a picture area of 150 points over a one-line caption, in
//! columns of 200 to 280 points. Only tiles in view are drawn; their pictures, and those of one
//! row ahead each way, are fetched (a few at a time), decoded off the GUI thread at tile size and
//! kept in a bounded cache. A picture that cannot be fetched yet shows a spinner; one Qt cannot
//! decode shows its file name.
class StudioGrid final : public QWidget
{
    Q_OBJECT

public:
    struct Tile
    {
        QString path;
        QString caption;
        std::optional<QString> hint;
    };
    enum class State { waiting, shown, undecodable };

    static constexpr int pictureHeight = 150;
    //! Requests of one grid on their way at once.
    static constexpr int parallelFetches = 4;
    //! Bytes of decoded pictures kept beyond those in view.
    static constexpr qint64 cacheBytes = 48ll * 1024 * 1024;

    explicit StudioGrid(RelayStore* store, QWidget* parent = nullptr);

    void setTiles(QList<Tile> tiles);
    const QList<Tile>& tiles() const { return m_tiles; }
    GalleryGrid grid() const { return GalleryGrid(width(), tileHeight(), int(m_tiles.size())); }
    int tileHeight() const;
    State state(int index) const;
    int hovered() const { return m_hover; }
    const PictureCache& cache() const { return m_cache; }
    //! Paths asked of the console so far, in order, repeats included.
    const QStringList& fetched() const { return m_fetched; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {1, 0}; }

Q_SIGNALS:
    void activated(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void queueRefresh();
    void refresh();
    void fetch(QString path);
    void arrived(const QString& path, const QByteArray& bytes);
    void setHover(int index);
    void setCurrent(int index);
    QRect visibleArea() const;
    QSize decodeSize() const;
    void paintTile(QPainter& p, int index, const QRect& rect);

    StudioPictures* m_pictures;
    QList<Tile> m_tiles;
    PictureCache m_cache{cacheBytes};
    QSet<QString> m_loading;
    QSet<QString> m_failed;
    QSet<QString> m_undecodable;
    QStringList m_fetched;
    bool m_refreshQueued = false;
    int m_hover = -1;
    int m_unhover = -1;
    int m_pressed = -1;
    int m_current = -1;
    bool m_keyboard = false;
    QVariantAnimation m_hoverIn;
    QVariantAnimation m_hoverOut;
    QVariantAnimation m_spin;
};

} // namespace zuvex
