#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zuvex {

//! The report of one scheduled agent run.
struct RunReport
{
    QString id;
    QString schedule;
    std::optional<QString> projectId;
    double at = 0; //!< ms since 1970
    std::optional<double> durationMs;
    std::optional<qint64> tokens;
    bool ok = false;
    QString summary;
    std::optional<QString> body;
    std::optional<QString> sessionId;

    //! The moment of the run.
    QDateTime date() const;

    bool operator==(const RunReport&) const = default;
};
BOOST_DESCRIBE_STRUCT(RunReport, (), (id, schedule, projectId, at, durationMs, tokens, ok, summary, body, sessionId))

} // namespace zuvex
