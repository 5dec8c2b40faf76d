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
    QPointer<SectionState> self(this);
    SectionCall* slot = &call;
    const std::shared_ptr<RelayAPI> api = m_store ? m_store->api() : nullptr;
    const std::optional<quint64> number = begin(call, api);
    if (!number)
        co_return false;
    std::optional<QString> failure;
    try {
        auto task = send(*api);
        co_await task;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    if (!self || !self->current(*slot, *number, api))
        co_return false;
    const bool went = !failure;
    self->end(*slot, std::move(failure));
    co_return went;
}

void SectionState::setFailure(SectionCall& call, std::optional<QString> failure)
{
    if (call.m_failure == failure)
        return;
    call.m_failure = std::move(failure);
    Q_EMIT changed();
}

std::optional<quint64> SectionState::begin(SectionCall& call, const std::shared_ptr<RelayAPI>& api)
{
    ++call.m_run;
    if (!api) {
        // Nothing was sent, so nothing may look done: whatever the user typed stays for a later try.
        call.m_running = false;
        call.m_failure = noConsoleText();
        Q_EMIT changed();
        return std::nullopt;
    }
    call.m_running = true;
    call.m_failure.reset();
    Q_EMIT changed();
    return call.m_run;
}

bool SectionState::current(const SectionCall& call, quint64 run, const std::shared_ptr<RelayAPI>& api) const
{
    return call.m_run == run && m_store && m_store->api() == api;
}

void SectionState::end(SectionCall& call, std::optional<QString> failure)
{
    call.m_running = false;
    call.m_failure = std::move(failure);
    Q_EMIT changed();
}

} // namespace zuvex
