#pragma once

#include "ZuvexCore/Relay/ContextFill.h"
#include "ZuvexCore/Relay/AgentQuestion.h"
#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Relay/RelayEventType.h"
#include "ZuvexCore/Relay/ToolDisplay.h"
#include "ZuvexCore/Support/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! One numbered event of a chat with its JSON payload. The readers pick common payload members
//! and never fail: a payload or member of the wrong shape gives the reader's empty result.
struct RelayEvent
{
    //! Lines added and removed by an edit.
    struct EditStats
    {
        qint64 added = 0;
        qint64 removed = 0;
        bool operator==(const EditStats&) const = default;
    };

    qint64 seq = 0;
    RelayEventType type = RelayEventType::unknown;
    JSONValue payload;
    double ts = 0; //!< milliseconds since 1970, as the console sent it

    qint64 id() const { return seq; }
    QDateTime date() const;

    //! The text form of a payload member; absent for objects, arrays and null.
    std::optional<QString> payloadString(const QString& key) const;
    //! A payload member read as a number (numeric strings included).
    std::optional<double> payloadNumber(const QString& key) const;

    QString text() const;
    QString toolName() const;
    std::optional<QString> toolUseId() const;
    std::optional<QString> requestId() const;
    std::optional<QString> author() const;
    bool isError() const;
    //! Present whenever the payload has "display", whatever its shape; an unknown kind is `other`.
    std::optional<ToolDisplay> toolDisplay() const;
    std::optional<EditStats> editStats() const;
    QList<AgentQuestion> questions() const;
    std::optional<double> resultCost() const;
    std::optional<double> durationMs() const;
    std::optional<qint64> resultTokens() const;
    //! Only when both members read as integers and the window is above zero.
    std::optional<ContextFill> contextFill() const;

    bool operator==(const RelayEvent&) const = default;
};
BOOST_DESCRIBE_STRUCT(RelayEvent, (), (seq, type, payload, ts))

} // namespace zuvex
