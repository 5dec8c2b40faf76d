#pragma once

#include "ZuvexCore/Live/ConnectionState.h"

#include <QWidget>

namespace zuvex {

class KitLabel;
class PulseDot;
struct Tokens;

//! The state of the link with the console: a dot, pulsing while online, and a word or the failure.
class ConnectionBadge final : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { ok, danger };
    struct Look
    {
        QString text;
        Tone tone = Tone::danger;
        bool pulses = false;
        bool operator==(const Look&) const = default;
    };
    static Look look(const ConnectionState& connection);
    static QColor color(Tone tone, const Tokens& tokens);

    explicit ConnectionBadge(ConnectionState connection, QWidget* parent = nullptr);

    void setConnection(ConnectionState connection);
    const ConnectionState& connection() const { return m_connection; }
    PulseDot* dot() const { return m_dot; }
    KitLabel* label() const { return m_label; }

private:
    void apply();

    ConnectionState m_connection;
    PulseDot* m_dot;
    KitLabel* m_label;
};

} // namespace zuvex
