#pragma once

#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace zuvex {

class RelayAPI;

//! One kind of call a section makes to the console (its first read, a change it sends): whether
//! it runs now and the failure of its last run. Starting it again makes the earlier run stale.
class SectionCall final
{
public:
    bool running() const { return m_running; }
    //! It runs now, or it never ran: a section's first read shows its spinner from the start.
    bool pending() const { return m_running || m_run == 0; }
    const std::optional<QString>& failure() const { return m_failure; }

private:
    friend class SectionState;
    quint64 m_run = 0;
    bool m_running = false;
    std::optional<QString> m_failure;
};

//! The base of a section's state without pixels: it owns the section's calls to the console, so
//! that a widget only shows it and starts its actions. Every call's answer is dropped when it
//! comes too late: after the state went, after a newer run of the same call began, or after the
//! store's client changed (sign-out, another console) — no other account's data is ever shown.
class SectionState : public QObject
{
    Q_OBJECT

public:
    explicit SectionState(RelayStore* store, QObject* parent = nullptr);

    RelayStore* store() const { return m_store; }

Q_SIGNALS:
    //! Anything the section shows may have changed.
    void changed();

protected:
    //! The text of a call that found no console to send to; each section may word its own.
    virtual QString noConsoleText() const;

    //! Runs `send` against the store's client as a run of `call`. Running (with the failure
    //! cleared) is signalled at once. The answer counts only while it is still current (see
    //! above): then `apply` takes a success, the call stops running with the failure it met, and
    //! one change is signalled. True when it went through and is current; a stale answer changes
    //! nothing, so the caller returns at once without touching the state. Never throws.
    template <typename T>
    QCoro::Task<bool> run(SectionCall& call, std::function<QCoro::Task<T>(RelayAPI&)> send,
                          std::function<void(T)> apply);

    //! As above for a call that answers nothing.
    QCoro::Task<bool> send(SectionCall& call, std::function<QCoro::Task<void>(RelayAPI&)> send);

    //! As run(), for a step that goes on after a failure too: `failed` takes the text of a
    //! failure that counts (no console included) within the same one change, and the result is
    //! true whenever the answer counts, a failure included. Only after true may the caller touch
    //! the state again; the call's failure() then tells the two apart. Given `offline`, a missing
    //! console is no failure: `offline` stands for the answer, nothing is sent, and the call ends
    //! at once with no failure (`apply` and `failed` are not called).
    template <typename T>
    QCoro::Task<bool> tryRun(SectionCall& call, std::function<QCoro::Task<T>(RelayAPI&)> send,
                             std::function<void(T)> apply, std::function<void(QString)> failed,
                             std::function<void()> offline = nullptr);

    //! As above for a call that answers nothing; `done` takes its success.
    QCoro::Task<bool> trySend(SectionCall& call, std::function<QCoro::Task<void>(RelayAPI&)> send,
                              std::function<void()> done, std::function<void(QString)> failed,
                              std::function<void()> offline = nullptr);

    //! Sets or clears a call's failure from outside a run (a check before sending).
    void setFailure(SectionCall& call, std::optional<QString> failure);

    //! Supersedes a run of the call on its way without starting another: its answer will change
    //! nothing, and the call no longer runs. Its failure stays.
    void drop(SectionCall& call);

private:
    enum class Outcome { went, failed, dropped };

    //! The one path of every call; `done` takes its success.
    QCoro::Task<Outcome> perform(SectionCall& call, std::function<QCoro::Task<void>(RelayAPI&)> send,
                                 std::function<void()> done, std::function<void(QString)> failed,
                                 std::function<void()> offline);
    //! A call that answers a value as one that answers nothing, keeping the value for `apply`.
    template <typename T>
    QCoro::Task<Outcome> performValue(SectionCall& call, std::function<QCoro::Task<T>(RelayAPI&)> send,
                                      std::function<void(T)> apply, std::function<void(QString)> failed,
                                      std::function<void()> offline);
    template <typename T>
    static QCoro::Task<void> keepAnswer(std::function<QCoro::Task<T>(RelayAPI&)> send, RelayAPI& api,
                                        std::shared_ptr<std::optional<T>> answer);

    //! Ends a run at once with `offline` standing for its answer.
    void settle(SectionCall& call, const std::function<void()>& offline);

    //! The run's number, or nothing (the failure set and handed to `failed`, and the change
    //! signalled) when there is no console.
    std::optional<quint64> begin(SectionCall& call, const std::shared_ptr<RelayAPI>& api,
                                 const std::function<void(QString)>& failed);
    bool current(const SectionCall& call, quint64 run, const std::shared_ptr<RelayAPI>& api) const;
    //! A dropped answer of the call's latest run (the client changed meanwhile) leaves it not
    //! running, so that nothing waits on it; the answer itself changes nothing.
    void stopStale(SectionCall& call, quint64 run);
    void end(SectionCall& call, std::optional<QString> failure, const std::function<void(QString)>& failed);

    QPointer<RelayStore> m_store;
};

template <typename T>
QCoro::Task<bool> SectionState::run(SectionCall& call, std::function<QCoro::Task<T>(RelayAPI&)> send,
                                    std::function<void(T)> apply)
{
    auto task = performValue<T>(call, std::move(send), std::move(apply), nullptr, nullptr);
    const Outcome outcome = co_await task;
    co_return outcome == Outcome::went;
}

template <typename T>
QCoro::Task<bool> SectionState::tryRun(SectionCall& call, std::function<QCoro::Task<T>(RelayAPI&)> send,
                                       std::function<void(T)> apply, std::function<void(QString)> failed,
                                       std::function<void()> offline)
{
    auto task = performValue<T>(call, std::move(send), std::move(apply), std::move(failed), std::move(offline));
    const Outcome outcome = co_await task;
    co_return outcome != Outcome::dropped;
}

template <typename T>
QCoro::Task<SectionState::Outcome> SectionState::performValue(SectionCall& call,
                                                              std::function<QCoro::Task<T>(RelayAPI&)> send,
                                                              std::function<void(T)> apply,
                                                              std::function<void(QString)> failed,
                                                              std::function<void()> offline)
{
    static_assert(!std::is_void_v<T>, "use send() for a call that answers nothing");
    auto answer = std::make_shared<std::optional<T>>();
    auto task = perform(
        call, [send = std::move(send), answer](RelayAPI& api) { return keepAnswer<T>(send, api, answer); },
        [apply = std::move(apply), answer] {
            if (apply)
                apply(std::move(**answer));
        },
        std::move(failed), std::move(offline));
    const Outcome outcome = co_await task;
    co_return outcome;
}

template <typename T>
QCoro::Task<void> SectionState::keepAnswer(std::function<QCoro::Task<T>(RelayAPI&)> send, RelayAPI& api,
                                           std::shared_ptr<std::optional<T>> answer)
{
    auto task = send(api);
    answer->emplace(co_await task);
}

} // namespace zuvex
