/*
 * Takes a section's calls to the console through one path, perform(). A run gets a number and is
 * signalled as running, its coroutine is awaited, and the answer is then held against the state's
 * life, the run number and the store's client. Only an answer that passes all three reaches the
 * callbacks and the call's failure. Whatever supersedes a run does so by raising the number,
 * without cancelling the request.
 */
#include "App/State/SectionState.h"

using namespace Qt::StringLiterals;

namespace zuvex {

SectionState::SectionState(RelayStore* store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

QString SectionState::noConsoleText() const
{
    return u"Нет связи с сервером: устройство не подключено"_s;
}

QCoro::Task<bool> SectionState::send(SectionCall& call, std::function<QCoro::Task<void>(RelayAPI&)> send)
{
    auto task = perform(call, std::move(send), nullptr, nullptr, nullptr);
    const Outcome outcome = co_await task;
    co_return outcome == Outcome::went;
}

QCoro::Task<bool> SectionState::trySend(SectionCall& call, std::function<QCoro::Task<void>(RelayAPI&)> send,
                                        std::function<void()> done, std::function<void(QString)> failed,
                                        std::function<void()> offline)
{
    auto task = perform(call, std::move(send), std::move(done), std::move(failed), std::move(offline));
    const Outcome outcome = co_await task;
    co_return outcome != Outcome::dropped;
}

QCoro::Task<SectionState::Outcome> SectionState::perform(SectionCall& call,
                                                         std::function<QCoro::Task<void>(RelayAPI&)> send,
                                                         std::function<void()> done,
                                                         std::function<void(QString)> failed,
                                                         std::function<void()> offline)
{
    QPointer<SectionState> self(this);
    SectionCall* slot = &call;
    // Held across the wait, so the client outlives its own request even when the store moves to
    // another, and current() can compare the two pointers.
    const std::shared_ptr<RelayAPI> api = m_store ? m_store->api() : nullptr;
    if (!api && offline) {
        settle(call, offline);
        co_return Outcome::went;
    }
    const std::optional<quint64> number = begin(call, api, failed);
    if (!number)
        co_return Outcome::failed;
    std::optional<QString> failure;
    try {
        auto task = send(*api);
        co_await task;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    // Comes before any use of `slot`: the call is normally a member of the state and goes with it.
    if (!self)
        co_return Outcome::dropped;
    // If run 2 began while run 1 waited, 1 no longer matches and stopStale() leaves run 2 running.
    // If only the client changed, the number still matches and the call is stopped.
    if (!self->current(*slot, *number, api)) {
        self->stopStale(*slot, *number);
        co_return Outcome::dropped;
    }
    // Taken now, because `failure` is moved away before the outcome is returned.
    const bool went = !failure;
    // Runs before end() signals, so listeners see the new data and the stopped call together.
    if (went && done)
        done();
    self->end(*slot, std::move(failure), failed);
    co_return went ? Outcome::went : Outcome::failed;
}

void SectionState::setFailure(SectionCall& call, std::optional<QString> failure)
{
    if (call.m_failure == failure)
        return;
    call.m_failure = std::move(failure);
    Q_EMIT changed();
}

std::optional<quint64> SectionState::begin(SectionCall& call, const std::shared_ptr<RelayAPI>& api,
                                           const std::function<void(QString)>& failed)
{
    // Raised even without a console, so that an earlier run still on its way cannot overwrite the
    // failure set here.
    ++call.m_run;
    if (!api) {
        // Nothing was sent, so nothing may look done: whatever the user typed stays for a later try.
        call.m_running = false;
        call.m_failure = noConsoleText();
        if (failed)
            failed(*call.m_failure);
        Q_EMIT changed();
        return std::nullopt;
    }
    call.m_running = true;
    call.m_failure.reset();
    Q_EMIT changed();
    return call.m_run;
}

void SectionState::drop(SectionCall& call)
{
    ++call.m_run;
    call.m_running = false;
    Q_EMIT changed();
}

void SectionState::settle(SectionCall& call, const std::function<void()>& offline)
{
    ++call.m_run;
    call.m_running = false;
    call.m_failure.reset();
    offline();
    Q_EMIT changed();
}

bool SectionState::current(const SectionCall& call, quint64 run, const std::shared_ptr<RelayAPI>& api) const
{
    // m_store turns null when the store is destroyed, which makes the answer stale too.
    return call.m_run == run && m_store && m_store->api() == api;
}

void SectionState::stopStale(SectionCall& call, quint64 run)
{
    if (call.m_run != run || !call.m_running)
        return;
    call.m_running = false;
    Q_EMIT changed();
}

void SectionState::end(SectionCall& call, std::optional<QString> failure, const std::function<void(QString)>& failed)
{
    call.m_running = false;
    call.m_failure = std::move(failure);
    // Called with the failure already stored and before the signal, so what the callback alters
    // belongs to the same change.
    if (call.m_failure && failed)
        failed(*call.m_failure);
    Q_EMIT changed();
}

} // namespace zuvex
