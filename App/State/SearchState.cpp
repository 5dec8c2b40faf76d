#include "App/State/SearchState.h"

#include "ZuvexCore/Cabinet/GalleryAPI.h"
#include "ZuvexCore/Support/UnicodeText.h"

#include <QPointer>

namespace zuvex {

QString SearchState::trimmed(const QString& query)
{
    return unicode::trimAsciiSpacesAndTabs(query);
}

SearchState::Shown SearchState::shown(const QString& query) const
{
    if (searching())
        return Shown::spinner;
    if (failure())
        return Shown::failure;
    if (!query.isEmpty() && m_hits.isEmpty())
        return Shown::nothingFound;
    return Shown::hits;
}

QCoro::Task<void> SearchState::search(QString query)
{
    const QString text = trimmed(query);
    if (text.toUcs4().size() < 2) {
        // A search still on its way is superseded: nothing is under way any more.
        m_hits.clear();
        drop(m_search);
        co_return;
    }
    auto asked = tryRun<QList<SearchHit>>(
        m_search, [text](RelayAPI& api) { return GalleryAPI::search(api, text); },
        [this](QList<SearchHit> hits) { m_hits = std::move(hits); }, nullptr, [this] { m_hits.clear(); });
    co_await asked;
}

QCoro::Task<void> SearchState::open(OpenAction action, SearchHit hit)
{
    // Not a console call of the state's own: the opening answers whatever became of the state.
    QPointer<SearchState> self(this);
    auto opening = action(std::move(hit));
    const ChatOpening outcome = co_await opening;
    if (!self)
        co_return;
    m_openFailure = outcome.next(m_openFailure);
    Q_EMIT changed();
}

} // namespace zuvex
