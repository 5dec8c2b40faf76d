#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zuvex {

//! What one console call left once its owner looked again: the value or the failure, or nothing to
//! act on when the owner moved on while it ran (it died, signed out, took another console, stopped).
template<class T>
class Guarded
{
public:
    //! `std::monostate` for a call that returns nothing.
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    //! The owner moved on: neither the value nor the failure may be acted on.
    static Guarded dropped() { return Guarded(); }

    bool current() const { return m_current; }
    //! Still current and failed.
    bool failed() const { return m_current && m_failure; }
    //! Still current and succeeded.
    bool succeeded() const { return m_current && !m_failure; }
    std::exception_ptr failure() const { return m_failure; }
    //! The value of a call that succeeded.
    Value& value() { return *m_value; }
    const Value& value() const { return *m_value; }

private:
    template<class U, class StillOn>
    friend QCoro::Task<Guarded<U>> guarded(QCoro::Task<U> call, StillOn stillOn);

    Guarded() = default;

    bool m_current = false;
    std::optional<Value> m_value;
    std::exception_ptr m_failure;
};

//! The one guarded console call: awaits `call`, keeps its value or failure, then asks `stillOn`
//! whether the answer still counts. `stillOn` must be safe to call after its owner died (check a
//! LifeGuard::Watch first).
template<class T, class StillOn>
QCoro::Task<Guarded<T>> guarded(QCoro::Task<T> call, StillOn stillOn)
{
    Guarded<T> answer;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await call;
            answer.m_value.emplace();
        } else {
            answer.m_value.emplace(co_await call);
        }
    } catch (...) {
        answer.m_failure = std::current_exception();
    }
    answer.m_current = stillOn();
    co_return answer;
}

} // namespace zuvex
