/*
 * Holds one feed row as a variant whose active alternative decides its kind. Callers build a row
 * from a payload struct, ask kind() or as<T>() for the case, and reach the id and date of any case
 * through a visitor. Tool rows sit behind a shared pointer that is copied on write, and the
 * accessors, equality and hash see through it, so callers deal with ToolRow alone. Adding a case
 * means changing Kind, the variant, the constructors and qHash together.
 */
#pragma once

#include "ZuvexCore/Live/ToolRow.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace zuvex {

//! One row of a chat feed: one of six cases, each carrying the row's id first.
class FeedRow
{
public:
    // The order is part of the contract: kind() casts the variant's index to this type.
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

    // The constructors are implicit on purpose of use: a payload can be passed wherever a FeedRow
    // is expected.
    FeedRow(User row) : m_value(std::move(row)) {}
    FeedRow(Assistant row) : m_value(std::move(row)) {}
    FeedRow(Thinking row) : m_value(std::move(row)) {}
    FeedRow(ToolRow row) : m_value(SharedTool{std::make_shared<ToolRow>(std::move(row))}) {}
    FeedRow(Result row) : m_value(std::move(row)) {}
    FeedRow(Error row) : m_value(std::move(row)) {}

    // A tool row, for example, is the fourth alternative, so index 3 becomes Kind::tool.
    // Reordering either list alone would mislabel rows without a compile error.
    Kind kind() const { return Kind(m_value.index()); }

    //! The case's payload, or null when the row is another case.
    template<typename T>
    const T* as() const
    {
        // The variant holds SharedTool and not ToolRow, so asking get_if for ToolRow would not
        // compile; this branch looks inside the holder.
        if constexpr (std::is_same_v<T, ToolRow>) {
            const SharedTool* tool = std::get_if<SharedTool>(&m_value);
            return tool ? tool->row.get() : nullptr;
        } else {
            return std::get_if<T>(&m_value);
        }
    }
    // Asking for a mutable tool row counts as a change and may copy it, so use the const overload
    // for reading.
    template<typename T>
    T* as()
    {
        if constexpr (std::is_same_v<T, ToolRow>) {
            SharedTool* tool = std::get_if<SharedTool>(&m_value);
            if (!tool)
                return nullptr;
            // Another FeedRow still shares this tool row, so it is cloned before the caller can
            // write to it. Finish writing before copying the FeedRow: a copy made later shares the
            // object that the pointer already refers to.
            if (tool->row.use_count() > 1)
                tool->row = std::make_shared<ToolRow>(*tool->row);
            return tool->row.get();
        } else {
            return std::get_if<T>(&m_value);
        }
    }

    const QString& id() const
    {
        // The explicit return type matters: without it the lambda would return a copy, and the
        // reference handed out would dangle.
        return std::visit([](const auto& row) -> const QString& { return payload(row).id; }, m_value);
    }
    const QDateTime& date() const
    {
        return std::visit([](const auto& row) -> const QDateTime& { return payload(row).date; }, m_value);
    }

    bool operator==(const FeedRow&) const = default;

private:
    // Tool rows are large and a minority: held apart, so that every other row stays small.
    // Copies share one until either changes it.
    struct SharedTool
    {
        // Set by the ToolRow constructor. Moving a FeedRow empties the source's pointer, so a
        // moved-from tool row needs a new value before its id or date is read.
        std::shared_ptr<ToolRow> row;
        // Copies that still share one row compare equal at once; separate rows are compared by
        // content, so cloning does not affect equality.
        bool operator==(const SharedTool& other) const { return row == other.row || *row == *other.row; }
    };

    template<typename T>
    static const T& payload(const T& row)
    {
        return row;
    }
    // Unwraps the holder so that the visitors in id() and date() can treat all alternatives alike.
    static const ToolRow& payload(const SharedTool& tool) { return *tool.row; }

    // The alternatives are in the order of Kind.
    std::variant<User, Assistant, Thinking, SharedTool, Result, Error> m_value;
};
BOOST_DESCRIBE_STRUCT(FeedRow::User, (), (id, text, date, author))
BOOST_DESCRIBE_STRUCT(FeedRow::Assistant, (), (id, text, date, isStreaming))
BOOST_DESCRIBE_STRUCT(FeedRow::Thinking, (), (id, text, date, isStreaming))
BOOST_DESCRIBE_STRUCT(FeedRow::Result, (), (id, text, date, costUSD, tokens, durationMs))
BOOST_DESCRIBE_STRUCT(FeedRow::Error, (), (id, text, date))

//! Covers the case and all its fields, as operator== does.
inline size_t qHash(const FeedRow& row, size_t seed = 0) noexcept
{
    // The kind is mixed in first, so that cases with the same fields start from different seeds.
    // The leading :: is needed because this function hides the global qHash inside the namespace,
    // and an int brings no namespace of its own to search.
    seed = ::qHash(int(row.kind()), seed);
    switch (row.kind()) {
    case FeedRow::Kind::user: return qHash(*row.as<FeedRow::User>(), seed);
    case FeedRow::Kind::assistant: return qHash(*row.as<FeedRow::Assistant>(), seed);
    case FeedRow::Kind::thinking: return qHash(*row.as<FeedRow::Thinking>(), seed);
    case FeedRow::Kind::tool: return qHash(*row.as<ToolRow>(), seed);
    case FeedRow::Kind::result: return qHash(*row.as<FeedRow::Result>(), seed);
    case FeedRow::Kind::error: return qHash(*row.as<FeedRow::Error>(), seed);
    }
    return seed;
}

} // namespace zuvex
