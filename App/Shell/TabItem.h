#pragma once

#include "App/State/Workspace.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace zuvex {

class KitLabel;
class StateDot;
class SymbolButton;
class TabStrip;

//! One tab of the strip: the chat's state, its project and title, its Ctrl+N hint and a close
//! button. A click selects it; it can be dragged onto another tab of the same strip.
class TabItem final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int widest = 240;
    static constexpr int rowHeight = 36;

    TabItem(TabStrip* strip, Workspace* workspace, Workspace::Tab tab, qsizetype index, bool active);

    const QString& id() const { return m_tab.id; }
    void update(const Workspace::Tab& tab, qsizetype index, bool active);
    bool active() const { return m_active; }
    bool hovered() const { return m_hover; }
    //! The hint shown, empty from the tenth tab on.
    QString hint() const;
    QString projectLine() const;
    QString titleLine() const;
    SymbolButton* closeButton() const { return m_close; }
    StateDot* dot() const { return m_dot; }
    //! 0.45 while this tab is the one dragged, else 1.
    double opacity() const;
    //! Draws the tab at its opacity (dimmed while dragged).
    void syncOpacity();

    //! "Ctrl+" and the position counted from 1, for the first nine tabs.
    static QString hintFor(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refreshTexts();
    void followState();
    void setHover(bool hover);
    bool acceptsDrop(const QDropEvent* event) const;

    TabStrip* m_strip;
    QPointer<Workspace> m_workspace;
    Workspace::Tab m_tab;
    qsizetype m_index;
    bool m_active;
    bool m_hover = false;
    std::optional<QPoint> m_pressedAt;

    StateDot* m_dot;
    QMetaObject::Connection m_stateLink;
    KitLabel* m_project;
    KitLabel* m_title;
    QLabel* m_hint;
    SymbolButton* m_close;
};

} // namespace zuvex
