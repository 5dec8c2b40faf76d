#pragma once

#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Relay/ToolDisplay.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zuvex {

//! One tool call of the agent with its input and, once it came, its result.
struct ToolRow
{
    QString id; //!< the console's tool-use id; also the feed row's id
    QString name; //!< empty when the console gave none
    std::optional<ToolDisplay> display;
    JSONValue input; //!< null when the call carried none
    QDateTime date;
    std::optional<QString> output; //!< absent until the result arrives
    bool isError = false;
    std::optional<double> durationMs;
    std::optional<qint64> added; //!< lines added by an editing call
    std::optional<qint64> removed; //!< lines removed by an editing call
    bool isNested = false; //!< made inside a sub-agent

    bool isPending() const { return !output.has_value(); }

    bool operator==(const ToolRow&) const = default;
};

} // namespace zuvex
