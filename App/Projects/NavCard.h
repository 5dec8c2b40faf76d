#pragma once

#include <QWidget>

namespace zuvex {

//! A navigator card or row drawn with the card background: the whole rectangle takes clicks,
//! Return or Space activates it from the keyboard, and its context menu is asked for by signal.
class NavCard : public QWidget
{
    Q_OBJECT

public:
    explicit NavCard(QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    bool hovered() const { return m_hovered; }
    void setSelected(bool selected);
    //! The emphasis flag of the card background, not the pointer's hover.
    void setHovered(bool hovered);
    //! The card background; a dashed outline ("Новый проект", the archive shelf); or nothing
    //! (a plain list row).
    enum class Look { card, dashed, plain };
    void setLook(Look look);

Q_SIGNALS:
    void clicked();
    //! At a point in the card's coordinates.
    void menuRequested(const QPoint& at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_selected = false;
    bool m_hovered = false;
    Look m_look = Look::card;
    bool m_pressed = false;
};

} // namespace zuvex
