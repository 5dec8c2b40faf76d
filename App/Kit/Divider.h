#pragma once

#include <QWidget>

namespace zuvex {

//! A one-point rule in the line colour, across or along its layout, with `room` points free on
//! each side of it.
class Divider final : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, int room = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    int m_room;
};

} // namespace zuvex
