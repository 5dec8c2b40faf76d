#pragma once

#include "App/Kit/GuideStep.h"

#include <QList>
#include <QWidget>

namespace zuvex {

//! The short how-to of the application: a lead, then one numbered card per step in the given order.
class GuideSection final : public QWidget
{
    Q_OBJECT

public:
    explicit GuideSection(QList<GuideStep> steps, QWidget* parent = nullptr);

    const QList<GuideStep>& steps() const { return m_steps; }

private:
    QList<GuideStep> m_steps;
};

} // namespace zuvex
