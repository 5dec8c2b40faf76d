/*
 * Turns commits and the repository state into the short texts, chips and link that the history
 * views display. The functions keep no state and touch no widgets, and absent fields are either
 * left out or given a fixed word. history() combines the outcome of the log and state requests
 * into one description of what to show around the rows.
 */
#include "App/Projects/CommitText.h"

#include "App/Kit/DateText.h"

using namespace Qt::StringLiterals;

namespace zuvex::CommitText {

QString subject(const std::optional<QString>& subject)
{
    return subject.value_or(u"без описания"_s);
}

QString metaLine(const CommitSummary& commit, const QDateTime& now)
{
    // Only parts that exist are collected, so no separator is left hanging: an author alone gives
    // just the author. The limit on the time also keeps the cast to qint64 in range.
    QStringList parts;
    if (commit.short_)
        parts.append(*commit.short_);
    if (commit.author)
        parts.append(*commit.author);
    // Times beyond the range of dates give no label rather than a wrong one.
    if (commit.when && std::abs(*commit.when) < 8.64e15)
        parts.append(relativeDateText(QDateTime::fromMSecsSinceEpoch(qint64(*commit.when), Qt::UTC), now));
    return parts.join(u" · "_s);
}

QString addedText(const CommitSummary& commit)
{
    return u"+"_s + QString::number(commit.added.value_or(0));
}

QString removedText(const CommitSummary& commit)
{
    return u"\u2212"_s + QString::number(commit.removed.value_or(0));
}

QString detailMeta(const CommitDetail& detail)
{
    return detail.hash.left(10) + u" · "_s + detail.author.value_or(QString());
}

QStringList stateChips(const GitState& state)
{
    // Outside a repository this is the only chip, and the other fields are not looked at.
    if (!state.isGit)
        return {u"не репозиторий"_s};
    QStringList chips{state.branch.value_or(u"ветка"_s)};
    if (state.changes && !state.changes->isEmpty())
        chips.append(u"правок: "_s + QString::number(state.changes->size()));
    if (state.ahead && *state.ahead > 0)
        chips.append(u"не отправлено: "_s + QString::number(*state.ahead));
    if (state.behind && *state.behind > 0)
        chips.append(u"не забрано: "_s + QString::number(*state.behind));
    return chips;
}

std::optional<QUrl> githubLink(const GitState& state)
{
    if (!state.isGit || !state.github || state.github->isEmpty())
        return std::nullopt;
    const QUrl url(*state.github, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

History history(bool loaded, const std::optional<QList<CommitSummary>>& commits, const std::optional<GitState>& state,
                const std::optional<QString>& logFailure, const std::optional<QString>& stateFailure)
{
    // Until both requests have ended everything stays blank, so a half-known state is not
    // displayed.
    History shown;
    if (!loaded)
        return shown;
    shown.stateLine = state.has_value();
    shown.failure = logFailure ? logFailure : stateFailure;
    // A failed log leaves `commits` absent and gives no empty text, as nothing is known about the
    // history then.
    if (commits && commits->isEmpty())
        shown.emptyText = state && !state->isGit ? u"Это не репозиторий git — истории нет."_s : u"Коммитов пока нет."_s;
    return shown;
}

} // namespace zuvex::CommitText
