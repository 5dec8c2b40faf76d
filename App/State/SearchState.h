#pragma once

#include "App/State/ChatOpening.h"
#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/SearchHit.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zuvex {

//! The search over all chats of all projects: only the answer to the last search started is
//! kept, so the list never shows hits of an older query than the one typed; and why the last
//! chat opened from a hit did not open.
class SearchState final : public SectionState
{
    Q_OBJECT

public:
    //! Opens a hit's chat and answers how the open ended.
    using OpenAction = std::function<QCoro::Task<ChatOpening>(SearchHit)>;
    //! What the section shows under the field.
    enum class Shown { spinner, failure, nothingFound, hits };

    using SectionState::SectionState;

    //! The query without spaces and tabs at both ends (line breaks stay).
    static QString trimmed(const QString& query);

    //! For the query as typed, untrimmed.
    Shown shown(const QString& query) const;
    const QList<SearchHit>& hits() const { return m_hits; }
    bool searching() const { return m_search.running(); }
    const std::optional<QString>& failure() const { return m_search.failure(); }
    const std::optional<QString>& openFailure() const { return m_openFailure; }

    //! A search of `query` begins and supersedes every earlier one. A trimmed text shorter than
    //! two characters asks nothing: the hits empty, the failure stays. Otherwise the failure
    //! clears and the spinner shows until this search ends; without a console it finds nothing.
    QCoro::Task<void> search(QString query);
    //! Opens the hit's chat with `action`; a chat that did not open says why.
    QCoro::Task<void> open(OpenAction action, SearchHit hit);

private:
    SectionCall m_search;
    QList<SearchHit> m_hits;
    std::optional<QString> m_openFailure;
};

} // namespace zuvex
