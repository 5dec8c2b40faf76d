#pragma once

#include "ZuvexCore/Cabinet/CommitDetail.h"
#include "ZuvexCore/Cabinet/CommitSummary.h"
#include "ZuvexCore/Cabinet/GitState.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace zuvex {

//! What the history, a commit and the state line say; no pixels.
namespace CommitText {

//! The subject, or "без описания" when absent (an empty subject stays empty).
QString subject(const std::optional<QString>& subject);
//! Of the short hash, the author and the date label, those present, joined with " · ".
QString metaLine(const CommitSummary& commit, const QDateTime& now = QDateTime::currentDateTime());
//! "+N" and "−N" (a minus sign), 0 when absent.
QString addedText(const CommitSummary& commit);
QString removedText(const CommitSummary& commit);
//! The first ten characters of the hash, " · " and the author (nothing when absent).
QString detailMeta(const CommitDetail& detail);

//! The chips of the state line in their order.
QStringList stateChips(const GitState& state);
//! The repository's page, only when it is an http or https address with a host.
std::optional<QUrl> githubLink(const GitState& state);

//! What the history shows around its rows once the requests are in.
struct History
{
    bool stateLine = false;
    //! The empty-history text; only when the log was read and holds nothing.
    std::optional<QString> emptyText;
    //! The failure of the log (first) or the state; shown with a way to ask again.
    std::optional<QString> failure;

    bool operator==(const History&) const = default;
};
//! `commits` absent: the log failed; `state` absent: the state failed (or was not asked).
History history(bool loaded, const std::optional<QList<CommitSummary>>& commits, const std::optional<GitState>& state,
                const std::optional<QString>& logFailure, const std::optional<QString>& stateFailure);

} // namespace CommitText

} // namespace zuvex
