#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace zuvex {

//! An on/off switch: a rounded track, filled with the accent while on, and a sliding knob.
//! Space toggles it when it has the focus.
class Switch final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit Switch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {34, 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slide(bool animated);

    double m_position = 0;
    QVariantAnimation m_slide;
};

} // namespace zuvex
