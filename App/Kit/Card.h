#pragma once

#include <QFrame>

namespace zuvex {

//! A container drawn as a card; it adds no inner spacing, the caller's layout gives it.
class Card final : public QFrame
{
    Q_OBJECT

public:
    explicit Card(QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    bool hovered() const { return m_hovered; }
    void setSelected(bool selected);
    //! The emphasis flag: the callers that use it pass it constantly, not the pointer's hover.
    void setHovered(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace zuvex
