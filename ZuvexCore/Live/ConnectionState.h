#pragma once

#include <QString>

namespace zuvex {

//! The connection store's status for the main window's badge. Carries no display text of its own
//! except the failure text of `offline`.
class ConnectionState
{
public:
    enum class Case { offline, notPaired, connecting, online };

    //! A console call failed for a reason other than an expired sign-in; `text` is shown unchanged.
    static ConnectionState offline(QString text);
    static ConnectionState notPaired();
    static ConnectionState connecting();
    static ConnectionState online();

    //! `notPaired`, the store's initial value.
    ConnectionState() = default;

    Case kind() const { return m_case; }
    //! The failure text of `offline`; empty for the other cases.
    const QString& offlineText() const { return m_text; }
    bool isOnline() const { return m_case == Case::online; }

    bool operator==(const ConnectionState&) const = default;

private:
    ConnectionState(Case c, QString text);

    Case m_case = Case::notPaired;
    QString m_text;
};

} // namespace zuvex
