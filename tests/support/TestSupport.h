#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QEventLoop>
#include <QJsonValue>
#include <QString>
#include <QTest>

#include <exception>
#include <optional>
#include <string>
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

//! Runs a task to its end and gives the E it failed with; nothing when it succeeded. An exception
//! of another type fails the current test row: Qt Test 6.4 would end the whole program on it.
template<class E, class T>
std::optional<E> failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        QTest::qFail(("unexpected exception: " + std::string(e.what())).c_str(), __FILE__, __LINE__);
    } catch (...) {
        QTest::qFail("unexpected exception", __FILE__, __LINE__);
    }
    return std::nullopt;
}

//! The failure text of decoding a value as T; empty when it decodes.
template<class T>
QString decodeFailure(const QJsonValue& value)
{
    try {
        json::decode<T>(value);
    } catch (const JsonDecodeError& e) {
        return e.text();
    }
    return QString();
}

} // namespace zuvex::test
