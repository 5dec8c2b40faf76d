#pragma once

#include "App/Projects/ExplorerPieces.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace zuvex {

//! What one request of the explorer gave: its value, or the text of its failure.
template<class T>
struct ExplorerOutcome
{
    std::optional<T> value;
    std::optional<QString> failure;
};

//! Runs `call` (RelayAPI& → QCoro::Task<T>) on the store's client and hands the outcome to
//! `apply`, only while `owner` lives and the store still holds that client: an answer for a
//! closed view or a signed-out console is dropped. Without a client the outcome is a failure.
template<class T, class Call, class Apply>
QCoro::Task<void> explorerFetch(QPointer<QObject> owner, QPointer<RelayStore> store, Call call, Apply apply)
{
    const std::shared_ptr<RelayAPI> api = store ? store->api() : nullptr;
    ExplorerOutcome<T> outcome;
    if (!api) {
        outcome.failure = explorerNoClientText();
    } else {
        try {
            QCoro::Task<T> task = call(*api);
            outcome.value = co_await task;
        } catch (...) {
            outcome.failure = RelayError::failureText(std::current_exception());
        }
        if (!owner || !store || store->api() != api)
            co_return;
    }
    if (owner)
        apply(std::move(outcome));
}

} // namespace zuvex
