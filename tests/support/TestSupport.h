#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QEventLoop>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>

namespace zuvex::test {

//! Parses JSON text of any top-level kind (objects, arrays and scalars alike); fails the test on bad JSON.
QJsonValue parseJson(const QByteArray& text);

//! Runs a task to its end on a nested event loop and gives its result or rethrows its exception.
//! (QCoro::waitFor of QCoro 0.8 never returns when the task throws after suspending.)
template<class T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result.emplace(co_await task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<void> running = runner();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace zuvex::test
