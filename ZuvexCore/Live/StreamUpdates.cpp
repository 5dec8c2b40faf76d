/*
 * Carries updates from a producer to one awaiting consumer through a shared Channel. The producer
 * queues with yield() and ends with finish() or detach(); the consumer reads with next() or
 * take(). Wake-ups and the termination handler are posted to the channel's context object, so they
 * run from the event loop of its thread instead of inside the caller. Nothing is locked: both ends
 * have to work on that one thread.
 */
#include "ZuvexCore/Live/StreamUpdates.h"

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>

namespace zuvex {

struct StreamUpdates::Channel
{
    std::deque<StreamUpdate> queue;
    bool finished = false;
    bool terminated = false;
    // Holds the single suspended next(); a second next() waiting at the same time would replace
    // it, so await one at a time.
    std::coroutine_handle<> waiter;
    // A wake-up is on its way: the updates yielded meanwhile need no other.
    bool waking = false;
    std::function<void()> onTermination;
    // Target of the queued wake-ups; lives as long as a waiter can.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();

    void wake()
    {
        if (!waiter || waking)
            return;
        waking = true;
        QMetaObject::invokeMethod(
            context.get(),
            [this] {
                // Both fields are cleared before the resume because the coroutine may run straight
                // into another wait and store a new handle. Nothing may touch the channel
                // afterwards, as the coroutine's reference can be the last.
                waking = false;
                if (const auto h = std::exchange(waiter, {}))
                    h.resume();
            },
            Qt::QueuedConnection);
    }

    void terminate()
    {
        if (terminated)
            return;
        terminated = true;
        if (auto handler = std::move(onTermination))
            QMetaObject::invokeMethod(context.get(), std::move(handler), Qt::QueuedConnection);
    }
};

namespace {

struct NextAwaiter
{
    StreamUpdates::Channel* channel;
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const {}
};

} // namespace

bool NextAwaiter::await_ready() const
{
    return !channel->queue.empty() || channel->finished;
}

void NextAwaiter::await_suspend(std::coroutine_handle<> handle) const
{
    channel->waiter = handle;
}

StreamUpdates::StreamUpdates(std::shared_ptr<Channel> channel)
    : m_channel(std::move(channel))
{
}

StreamUpdates::StreamUpdates(StreamUpdates&& other) noexcept
    : m_channel(std::move(other.m_channel))
{
}

StreamUpdates& StreamUpdates::operator=(StreamUpdates&& other) noexcept
{
    if (this != &other) {
        release();
        m_channel = std::move(other.m_channel);
    }
    return *this;
}

StreamUpdates::~StreamUpdates()
{
    release();
}

void StreamUpdates::release()
{
    if (!m_channel)
        return;
    m_channel->terminate();
    m_channel.reset();
}

QCoro::Task<std::optional<StreamUpdate>> StreamUpdates::next()
{
    // The local reference keeps the channel alive if this object is moved or destroyed during the
    // wait.
    const std::shared_ptr<Channel> channel = m_channel;
    if (!channel)
        co_return std::nullopt;
    // Tested again after each wake-up, since take() may have emptied the queue between the posting
    // and the resume.
    while (channel->queue.empty() && !channel->finished) {
        NextAwaiter awaiter{channel.get()};
        co_await awaiter;
    }
    if (channel->queue.empty())
        co_return std::nullopt;
    StreamUpdate update = std::move(channel->queue.front());
    channel->queue.pop_front();
    co_return update;
}

std::optional<StreamUpdate> StreamUpdates::take()
{
    if (!m_channel || m_channel->queue.empty())
        return std::nullopt;
    StreamUpdate update = std::move(m_channel->queue.front());
    m_channel->queue.pop_front();
    return update;
}

bool StreamUpdates::atEnd() const
{
    return !m_channel || (m_channel->finished && m_channel->queue.empty());
}

bool StreamUpdates::hasQueued() const
{
    return m_channel && !m_channel->queue.empty();
}

std::shared_ptr<StreamUpdates::Channel> StreamUpdates::makeChannel(std::function<void()> onTermination)
{
    auto channel = std::make_shared<Channel>();
    channel->onTermination = std::move(onTermination);
    return channel;
}

void StreamUpdates::yield(const std::shared_ptr<Channel>& channel, StreamUpdate update)
{
    if (channel->finished)
        return;
    channel->queue.push_back(std::move(update));
    channel->wake();
}

void StreamUpdates::finish(const std::shared_ptr<Channel>& channel)
{
    if (channel->finished)
        return;
    channel->finished = true;
    channel->wake();
    channel->terminate();
}

void StreamUpdates::detach(const std::shared_ptr<Channel>& channel)
{
    // Marking the channel terminated first makes the terminate() inside finish() return early,
    // while a waiting consumer is still woken.
    channel->onTermination = {};
    channel->terminated = true;
    finish(channel);
}

} // namespace zuvex
