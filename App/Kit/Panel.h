#pragma once

#include <QWidget>

class QPainter;

namespace zuvex {

//! The faint rounded ground that a block, a field or a text sits on: the faint fill at a
//! strength, with a hairline of the line colour where asked.
class Panel : public QWidget
{
    Q_OBJECT

public:
    struct Shape
    {
        double fill = 1;     //!< the share of the faint fill: 1 under a field, 0.5 under a shown text
        bool border = false; //!< a one-point hairline around it
        qreal radius = 12;
        //! Drawn half a point inside the widget, so that a hairline lands on whole pixels; a
        //! ground of no hairline that meets its neighbours edge to edge fills the whole widget.
        bool inset = true;
    };

    explicit Panel(Shape shape, QWidget* parent = nullptr);

    const Shape& shape() const { return m_shape; }
    static void paint(QPainter& painter, const QRectF& rect, const Shape& shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
};

} // namespace zuvex
