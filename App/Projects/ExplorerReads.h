#pragma once

#include "App/Projects/ExplorerPieces.h"
#include "App/State/SectionState.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace zuvex {

//! What one read of the explorer gave: its value, or the text of its failure.
template<class T>
struct ExplorerOutcome
{
    std::optional<T> value;
    std::optional<QString> failure;
};

//! The explorer view's reads from the console, each under a key of its own (a folder's path, the
//! log): the outcome goes to `apply` only while it still counts, so a newer read under the same
//! key, a closed view or a signed-out console drops it. Without a client a read fails in the
//! explorer's words.
class ExplorerReads final : public SectionState
{
public:
    using SectionState::SectionState;

    template<class T>
    QCoro::Task<void> read(QString key, std::function<QCoro::Task<T>(RelayAPI&)> send,
                           std::function<void(ExplorerOutcome<T>)> apply)
    {
        auto task = tryRun<T>(
            m_calls[key], std::move(send), [apply](T value) { apply({std::move(value), std::nullopt}); },
            [apply](QString failure) { apply({std::nullopt, std::move(failure)}); });
        co_await task;
    }

protected:
    QString noConsoleText() const override { return explorerNoClientText(); }

private:
    std::map<QString, SectionCall> m_calls;
};

} // namespace zuvex
