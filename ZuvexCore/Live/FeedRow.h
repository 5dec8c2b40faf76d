#pragma once

#include "ZuvexCore/Live/ToolRow.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace zuvex {

//! One row of a chat feed: one of six cases, each carrying the row's id first.
class FeedRow
{
public:
    enum class Kind { user, assistant, thinking, tool, result, error };

    struct User
    {
        QString id;
        QString text;
        QDateTime date;
        std::optional<QString> author;
        bool operator==(const User&) const = default;
    };

    struct Assistant
    {
        QString id;
        QString text;
        QDateTime date;
        bool isStreaming = false;
        bool operator==(const Assistant&) const = default;
    };

    struct Thinking
    {
        QString id;
        QString text;
        QDateTime date;
        bool isStreaming = false;
        bool operator==(const Thinking&) const = default;
    };

    //! The end of an agent turn.
    struct Result
    {
        QString id;
        QString text;
        QDateTime date;
        std::optional<double> costUSD;
        std::optional<qint64> tokens;
        std::optional<double> durationMs;
        bool operator==(const Result&) const = default;
    };

    struct Error
    {
        QString id;
        QString text;
        QDateTime date;
        bool operator==(const Error&) const = default;
    };

    // The alternatives are in the order of Kind.
    using Value = std::variant<User, Assistant, Thinking, ToolRow, Result, Error>;

    FeedRow(User row) : m_value(std::move(row)) {}
    FeedRow(Assistant row) : m_value(std::move(row)) {}
    FeedRow(Thinking row) : m_value(std::move(row)) {}
    FeedRow(ToolRow row) : m_value(std::move(row)) {}
    FeedRow(Result row) : m_value(std::move(row)) {}
    FeedRow(Error row) : m_value(std::move(row)) {}

    Kind kind() const { return Kind(m_value.index()); }
    const Value& value() const { return m_value; }
    Value& value() { return m_value; }

    //! The case's payload, or null when the row is another case.
    template<typename T>
    const T* as() const
    {
        return std::get_if<T>(&m_value);
    }
    template<typename T>
    T* as()
    {
        return std::get_if<T>(&m_value);
    }

    const QString& id() const
    {
        return std::visit([](const auto& row) -> const QString& { return row.id; }, m_value);
    }
    const QDateTime& date() const
    {
        return std::visit([](const auto& row) -> const QDateTime& { return row.date; }, m_value);
    }

    bool operator==(const FeedRow&) const = default;

private:
    Value m_value;
};

} // namespace zuvex
