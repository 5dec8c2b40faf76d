#pragma once

#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Relay/RelayEvent.h"
#include "ZuvexCore/Relay/SessionState.h"

#include <QString>

#include <optional>

#include <variant>

namespace zuvex {

//! What a chat's stream delivers to its controller.
struct StreamUpdate
{
    enum class Kind { event, textDelta, thinkingDelta, state, synced, connection, failed };

    struct Event
    {
        RelayEvent event;
        bool operator==(const Event&) const = default;
    };
    struct TextDelta
    {
        QString text;
        bool operator==(const TextDelta&) const = default;
    };
    struct ThinkingDelta
    {
        QString text;
        bool operator==(const ThinkingDelta&) const = default;
    };
    struct State
    {
        SessionState state = SessionState::idle;
        bool operator==(const State&) const = default;
    };
    struct Synced
    {
        qint64 lastSeq = 0;
        SessionState state = SessionState::idle;
        //! The console's own last number when it is below the cursor: the console started its log
        //! anew (a restart that lost its record) and its numbers no longer name the feed's events.
        std::optional<qint64> replacedAt;
        bool operator==(const Synced&) const = default;
    };
    //! True once the console talks again, false when a reconnection starts.
    struct Connection
    {
        bool live = false;
        bool operator==(const Connection&) const = default;
    };
    struct Failed
    {
        RelayError error;
        bool operator==(const Failed&) const = default;
    };

    // Alternatives in the order of Kind.
    std::variant<Event, TextDelta, ThinkingDelta, State, Synced, Connection, Failed> value;

    Kind kind() const { return Kind(value.index()); }
    template<class T>
    const T* as() const
    {
        return std::get_if<T>(&value);
    }

    static StreamUpdate event(RelayEvent e) { return {Event{std::move(e)}}; }
    static StreamUpdate textDelta(QString text) { return {TextDelta{std::move(text)}}; }
    static StreamUpdate thinkingDelta(QString text) { return {ThinkingDelta{std::move(text)}}; }
    static StreamUpdate state(SessionState s) { return {State{s}}; }
    static StreamUpdate synced(qint64 lastSeq, SessionState s, std::optional<qint64> replacedAt = std::nullopt)
    {
        return {Synced{lastSeq, s, replacedAt}};
    }
    static StreamUpdate connection(bool live) { return {Connection{live}}; }
    static StreamUpdate failed(RelayError error) { return {Failed{std::move(error)}}; }

    bool operator==(const StreamUpdate&) const = default;
};

} // namespace zuvex
