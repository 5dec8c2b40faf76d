#pragma once

#include <QWidget>

namespace zuvex {

//! The product's logo with its name, 84 × 18 points, in the primary text colour.
class Lockup final : public QWidget
{
    Q_OBJECT

public:
    explicit Lockup(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {84, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zuvex
