#pragma once

#include "App/Kit/Theme.h"
#include "ZuvexCore/Relay/SessionState.h"

#include <QWidget>

namespace zuvex {

//! A chat's state as a filled 8-point dot centred in its frame.
class StateDot final : public QWidget
{
    Q_OBJECT

public:
    explicit StateDot(SessionState state, QWidget* parent = nullptr);

    //! Idle is dim, running green, waiting the raw stored accent (in both appearances), error red.
    static QColor fill(SessionState state, const Tokens& tokens);

    SessionState state() const { return m_state; }
    void setState(SessionState state);

    QSize sizeHint() const override { return {8, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SessionState m_state;
};

} // namespace zuvex
