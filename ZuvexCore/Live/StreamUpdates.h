#pragma once

#include "ZuvexCore/Live/StreamUpdate.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

//! The consumer end of a stream's updates: an unbounded first-in-first-out queue that the
//! producer never waits on. Dropping it tells the producer that nobody listens any more.
class StreamUpdates
{
public:
    struct Channel;

    StreamUpdates() = default;
    explicit StreamUpdates(std::shared_ptr<Channel> channel);
    StreamUpdates(StreamUpdates&& other) noexcept;
    StreamUpdates& operator=(StreamUpdates&& other) noexcept;
    StreamUpdates(const StreamUpdates&) = delete;
    StreamUpdates& operator=(const StreamUpdates&) = delete;
    ~StreamUpdates();

    //! The next update, or nothing once the sequence is finished and everything was taken.
    //! The wait ends from the event loop, never inside the producer's own call.
    QCoro::Task<std::optional<StreamUpdate>> next();
    //! An update already queued, without waiting.
    std::optional<StreamUpdate> take();
    //! Finished by the producer and nothing left to take.
    bool atEnd() const;
    //! Some update is queued and can be taken without waiting.
    bool hasQueued() const;

    //! The producer's side of a channel.
    static std::shared_ptr<Channel> makeChannel(std::function<void()> onTermination);
    static void yield(const std::shared_ptr<Channel>& channel, StreamUpdate update);
    //! Ends the sequence; the termination handler runs once, from the event loop.
    static void finish(const std::shared_ptr<Channel>& channel);
    //! Ends the sequence for its consumer without running the termination handler.
    static void detach(const std::shared_ptr<Channel>& channel);

private:
    void release();

    std::shared_ptr<Channel> m_channel;
};

} // namespace zuvex
