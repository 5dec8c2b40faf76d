/*
 * Keeps the schedule list in step with the console by reading it again after a change instead of
 * editing it locally. Switching and removing a row read again whatever became of the change; a
 * submission reads only once the console has taken it. Reads, row changes and submissions each
 * have their own call, so a newer one makes stale only those of its own kind.
 */
#include "App/State/SchedulesState.h"

#include "ZuvexCore/Cabinet/ScheduleAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

SchedulesState::SchedulesState(RelayStore* store, QObject* parent) : SectionState(store, parent) {}

bool SchedulesState::loading() const
{
    // m_begun covers the time before the first load(), when no read runs yet; a list read as empty
    // ends the spinner.
    return m_plans.isEmpty() && (!m_begun || m_read.running());
}

std::optional<QString> SchedulesState::failure() const
{
    return m_read.running() ? m_kept : m_read.failure();
}

std::optional<QString> SchedulesState::creationFailure() const
{
    const std::optional<QString>& failure = m_create.failure();
    return failure ? std::optional<QString>(submitFailureText(*failure)) : std::nullopt;
}

QString SchedulesState::submitFailureText(const QString& text)
{
    if (text == u"нет проекта"_s)
        return u"Такого проекта нет в прежней консоли."_s;
    return text;
}

QString SchedulesState::noConnectionText()
{
    return u"Нет связи с сервером — задание не поставлено"_s;
}

QString SchedulesState::noConsoleText() const
{
    // Reads and row changes check for a console first; only a submission can find none.
    return noConnectionText();
}

QCoro::Task<void> SchedulesState::load()
{
    m_begun = true;
    if (!store() || !store()->api()) {
        m_plans.clear();
        Q_EMIT changed();
        co_return;
    }
    // Must come before run(), which clears the call's failure. When an earlier read still runs,
    // failure() answers m_kept itself, so the old text survives overlapping reads.
    m_kept = failure();
    auto read = run<QList<Schedule>>(m_read, [](RelayAPI& api) { return ScheduleAPI::schedules(api); },
                                     [this](QList<Schedule> plans) { m_plans = std::move(plans); });
    co_await read;
}

QCoro::Task<void> SchedulesState::changeThenLoad(std::function<QCoro::Task<void>(RelayAPI&)> change)
{
    QPointer<SchedulesState> self(this);
    if (store() && store()->api()) {
        // Silent either way: the read below shows what the console really holds.
        auto sent = send(m_change, std::move(change));
        co_await sent;
        if (!self)
            co_return;
    }
    auto reload = load();
    co_await reload;
}

QCoro::Task<void> SchedulesState::flip(Schedule schedule)
{
    return changeThenLoad([id = schedule.id, enabled = !schedule.enabled](RelayAPI& api) {
        return ScheduleAPI::setSchedule(api, id, enabled);
    });
}

QCoro::Task<void> SchedulesState::remove(Schedule schedule)
{
    return changeThenLoad([id = schedule.id](RelayAPI& api) { return ScheduleAPI::removeSchedule(api, id); });
}

QCoro::Task<void> SchedulesState::create(NewSchedule schedule)
{
    QPointer<SchedulesState> self(this);
    // A count, as submissions may overlap: with two under way, the first to end leaves 1 and
    // creating() stays true.
    ++m_creating;
    Q_EMIT changed();
    auto sent = send(m_create, [schedule](RelayAPI& api) {
        return ScheduleAPI::addSchedule(api, schedule.project, schedule.prompt, schedule.daily, schedule.time,
                                        schedule.minutes);
    });
    const bool taken = co_await sent;
    // True also means the state still exists, so load() needs no check before it; the state may go
    // during that read, hence the check after it.
    if (taken) {
        auto reload = load();
        co_await reload;
    }
    if (!self)
        co_return;
    --m_creating;
    Q_EMIT changed();
    if (taken)
        Q_EMIT created();
}

} // namespace zuvex
