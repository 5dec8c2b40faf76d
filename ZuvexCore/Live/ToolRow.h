#pragma once

#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Relay/ToolDisplay.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zuvex {

//! A tool call's output, read like a std::optional<QString>. Held as UTF-8: outputs are most of
//! a feed's memory, and are mostly ASCII.
class ToolOutput
{
public:
    ToolOutput() = default;
    ToolOutput(std::nullopt_t) {}
    ToolOutput(const QString& text) : m_utf8(utf8(text)), m_present(true) {}
    ToolOutput(const std::optional<QString>& text) : m_present(text.has_value())
    {
        if (text)
            m_utf8 = utf8(*text);
    }

    bool has_value() const { return m_present; }
    explicit operator bool() const { return m_present; }
    //! The text; empty when absent.
    QString operator*() const { return QString::fromUtf8(m_utf8); }
    QString value_or(const QString& fallback) const { return m_present ? **this : fallback; }
    //! Reads a member of the text, as `output->isEmpty()` does on an optional.
    struct Text
    {
        QString text;
        const QString* operator->() const { return &text; }
    };
    Text operator->() const { return Text{**this}; }
    const QByteArray& utf8() const { return m_utf8; }
    void reset() { *this = ToolOutput(); }

    bool operator==(const ToolOutput&) const = default;
    friend bool operator==(const ToolOutput& output, const QString& text)
    {
        return output.m_present && output.m_utf8 == text.toUtf8();
    }
    friend bool operator==(const ToolOutput& output, const std::optional<QString>& text)
    {
        return text ? output == *text : !output.m_present;
    }

    friend size_t qHash(const ToolOutput& output, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, output.m_present, output.m_utf8);
    }

private:
    static QByteArray utf8(const QString& text);

    QByteArray m_utf8;
    bool m_present = false;
};

//! One tool call of the agent with its input and, once it came, its result.
struct ToolRow
{
    QString id; //!< the console's tool-use id; also the feed row's id
    QString name; //!< empty when the console gave none
    std::optional<ToolDisplay> display;
    JSONValue input; //!< null when the call carried none
    QDateTime date;
    ToolOutput output; //!< absent until the result arrives
    bool isError = false;
    std::optional<double> durationMs;
    std::optional<qint64> added; //!< lines added by an editing call
    std::optional<qint64> removed; //!< lines removed by an editing call
    bool isNested = false; //!< made inside a sub-agent

    bool isPending() const { return !output.has_value(); }

    bool operator==(const ToolRow&) const = default;
};
BOOST_DESCRIBE_STRUCT(ToolRow, (), (id, name, display, input, date, output, isError, durationMs, added, removed, isNested))

} // namespace zuvex
