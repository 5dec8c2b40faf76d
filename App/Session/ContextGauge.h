#pragma once

#include "ZuvexCore/Relay/ContextFill.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

class QVariantAnimation;

namespace zuvex {

class SessionController;

//! The composer's context button: a ring and the share in percent, or the compact symbol before
//! any report; a click asks to compact (the `clicked` signal).
class ContextGauge final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ContextGauge(QWidget* parent = nullptr);

    //! Follows the context fill of a chat's controller (borrowed).
    void follow(SessionController* controller);
    const std::optional<ContextFill>& fill() const { return m_fill; }
    void setFill(const std::optional<ContextFill>& fill);
    //! The share of the ring drawn now, while it animates towards its target.
    double shownArc() const { return m_arc; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ContextFill> m_fill;
    double m_arc = 0.02;
    QVariantAnimation* m_animation;
    QPointer<SessionController> m_controller;
    QMetaObject::Connection m_followed;
};

} // namespace zuvex
