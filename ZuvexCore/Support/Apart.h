#pragma once

#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zuvex {

//! Runs `work` on a thread of its own and waits for it; returns its result or throws what it threw.
//!
//! What the work allocates comes from another malloc arena than the caller's. A large transient
//! structure built there (a decoded page of events) and freed there again leaves no holes among
//! the caller's long-lived blocks, which would otherwise keep their memory pages resident.
template<class F>
std::invoke_result_t<F&> runApart(F&& work)
{
    using Result = std::invoke_result_t<F&>;
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        std::thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        }).join();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<Result> result;
        std::thread([&] {
            try {
                result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
        }).join();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

//! Frees `value` on a thread of its own, so that blocks built by runApart go back where they came
//! from without passing through the caller's per-thread caches. Leaves `value` moved from.
template<class T>
void releaseApart(T& value)
{
    runApart([&value] { const T gone = std::move(value); });
}

//! The application's allocator policy, set at start-up: freed blocks merge at once (no fast bins)
//! and an arena's free top beyond 128 KiB goes back to the system (a fixed threshold; glibc would
//! raise it to twice the largest block freed). malloc_trim shrinks only the main arena's top, so the
//! arena of a history's decode otherwise kept its freed top, about 6 MiB, resident. An arena keeps
//! 4 MiB of that top, though: the decode of each history page, on a thread of its own, would
//! otherwise fault its memory in anew from the system, about a quarter of the page's time.
inline void returnFreedMemoryPromptly()
{
#ifdef __GLIBC__
    ::mallopt(M_MXFAST, 0);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    ::mallopt(M_TOP_PAD, 4 * 1024 * 1024);
#endif
}

//! Hands the free pages of every malloc arena back to the system. A history load leaves its
//! decode's arena (runApart) with freed pages that glibc would otherwise keep resident; a few
//! milliseconds once a load is in.
inline void returnFreePages()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

} // namespace zuvex
