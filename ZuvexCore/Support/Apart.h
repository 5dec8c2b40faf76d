#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zuvex {

namespace detail {

//! One long-lived thread that runs the work handed to it, one piece at a time, while its caller
//! waits. The same thread, and so the same malloc arena, serves every decode and every release.
//! A thread per piece of work cost a large page about a quarter more: at each thread's end its
//! arena's freed heaps went back to the system, and the next page mapped them in again one memory
//! page at a time.
class ApartThread
{
public:
    static ApartThread& instance()
    {
        static ApartThread thread;
        return thread;
    }

    //! Runs `work` there and returns once it is done; `work` must not throw.
    void run(void (*work)(void*), void* context)
    {
        if (std::this_thread::get_id() == m_thread.get_id()) {
            work(context);
            return;
        }
        const std::lock_guard<std::mutex> caller(m_callers);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_work = work;
        m_context = context;
        m_done = false;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_done; });
    }

    ApartThread(const ApartThread&) = delete;
    ApartThread& operator=(const ApartThread&) = delete;

private:
    ApartThread() : m_thread([this] { loop(); }) {}

    ~ApartThread()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || m_work != nullptr; });
            if (m_work == nullptr)
                return;
            void (*const work)(void*) = std::exchange(m_work, nullptr);
            lock.unlock();
            work(m_context);
            lock.lock();
            m_done = true;
            m_wake.notify_all();
        }
    }

    std::mutex m_callers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    void (*m_work)(void*) = nullptr;
    void* m_context = nullptr;
    bool m_done = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace detail

//! Runs `work` on the apart thread and waits for it; returns its result or throws what it threw.
//!
//! What the work allocates comes from another malloc arena than the caller's. A large transient
//! structure built there (a decoded page of events) and freed there again leaves no holes among
//! the caller's long-lived blocks, which would otherwise keep their memory pages resident. The
//! thread lives on, so that its arena stays the same from one page to the next.
template<class F>
std::invoke_result_t<F&> runApart(F&& work)
{
    using Result = std::invoke_result_t<F&>;
    struct Call
    {
        F& work;
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    } call{work, {}, {}};
    detail::ApartThread::instance().run(
        [](void* context) {
            Call& call = *static_cast<Call*>(context);
            try {
                if constexpr (std::is_void_v<Result>)
                    call.work();
                else
                    call.result.emplace(call.work());
            } catch (...) {
                call.failure = std::current_exception();
            }
        },
        &call);
    if (call.failure)
        std::rethrow_exception(call.failure);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*call.result);
}

//! Frees `value` on the apart thread, so that blocks built by runApart go back where they came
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
//! 4 MiB of that top, though: the decode of each history page, apart, would otherwise fault its
//! memory in anew from the system, about a quarter of the page's time.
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
