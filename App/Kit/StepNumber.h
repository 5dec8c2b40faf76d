#pragma once

#include <QWidget>

namespace zuvex {

//! A step's number on a 26-point circle of the raw stored accent at 0.18.
class StepNumber final : public QWidget
{
    Q_OBJECT

public:
    StepNumber(int number, double textSize, QWidget* parent = nullptr);
    int number() const { return m_number; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number;
    double m_textSize;
};

} // namespace zuvex
