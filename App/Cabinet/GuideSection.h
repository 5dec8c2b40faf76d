#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace zuvex {

//! One card of the guide.
struct GuideStep
{
    QString title; //!< also the step's identity
    QString text;
    std::optional<QString> tip;

    bool operator==(const GuideStep&) const = default;
};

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
