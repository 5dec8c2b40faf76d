#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! One question of the agent with its answer options.
struct AgentQuestion
{
    struct Option
    {
        QString label;
        std::optional<QString> description;

        const QString& id() const { return label; }
        bool operator==(const Option&) const = default;
    };

    QString question;
    std::optional<QString> header;
    bool multiSelect = false;
    QList<Option> options; //!< in the agent's order; may be empty

    //! The header when there is one (even empty), the question otherwise.
    const QString& id() const { return header ? *header : question; }
    bool operator==(const AgentQuestion&) const = default;
};
BOOST_DESCRIBE_STRUCT(AgentQuestion::Option, (), (label, description))
BOOST_DESCRIBE_STRUCT(AgentQuestion, (), (question, header, multiSelect, options))

} // namespace zuvex
