/*
 * Turns the console's activity answer into rows and opens a row's chat as a workspace tab. Loading
 * replaces the rows as a whole through activityItems. Opening finds the project in the store and
 * starts a coroutine that does not depend on this object staying alive; when it ends, the outcome
 * is recorded and announced if the section still exists.
 */
#include "App/State/ActivityState.h"

#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/ActivityAPI.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The widest span of moments a date can hold here: ±8.64e15 ms around 1970.
constexpr double maxDateSeconds = 8.64e12;

std::optional<QDateTime> dateOf(std::optional<double> seconds)
{
    // A time beyond any calendar, or not a number at all, reads as no time.
    if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > maxDateSeconds)
        return std::nullopt;
    // The range check above keeps the product within qint64. Fractions survive to the millisecond:
    // 1.5 s becomes 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000)), Qt::UTC);
}

} // namespace

QList<ActivityState::Item> activityItems(const JSONValue& answer)
{
    // An `items` member that is present but not an array gives no rows; `events` is not tried
    // then.
    const JSONValue* list = &answer;
    if (const JSONValue* items = answer.member(u"items"_s))
        list = items;
    else if (const JSONValue* events = answer.member(u"events"_s))
        list = events;
    QList<ActivityState::Item> out;
    const JSONValue::Array* elements = list->asArray();
    if (!elements)
        return out;
    for (const JSONValue& element : *elements) {
        std::optional<QString> id = element.stringValue(u"id"_s);
        if (!id)
            continue;
        // Only the id is required. A missing title gets a general word, a missing project an empty
        // string, and an unusable time no date.
        out.append({std::move(*id), element.stringValue(u"title"_s).value_or(u"разговор"_s),
                    element.stringValue(u"project"_s).value_or(QString()),
                    dateOf(element.doubleValue(u"mtime"_s))});
    }
    return out;
}

ActivityState::ActivityState(RelayStore* store, Workspace* workspace, QObject* parent)
    : SectionState(store, parent), m_workspace(workspace)
{
}

QCoro::Task<void> ActivityState::load()
{
    auto read = run<JSONValue>(m_read, [](RelayAPI& api) { return ActivityAPI::activity(api); },
                               [this](JSONValue answer) { m_items = activityItems(answer); });
    co_await read;
}

void ActivityState::open(const Item& item)
{
    if (!store() || !m_workspace)
        return;
    for (const RelayProject& project : store()->projects()) {
        // The first project that matches by either field wins, and the return below keeps the chat
        // from being opened twice.
        if (project.name != item.project && project.id != item.project)
            continue;
        // Dropping the task does not stop the coroutine. It takes the item and project by value
        // because both references may be gone before it ends.
        QCoro::Task<void> task = runOpen(this, m_workspace, item, project);
        Q_UNUSED(task);
        return;
    }
}

QCoro::Task<void> ActivityState::runOpen(QPointer<ActivityState> self, QPointer<Workspace> workspace, Item item,
                                         RelayProject project)
{
    auto openCall = workspace->openChat(ChatSummary{item.id, item.title}, std::move(project));
    co_await openCall;
    if (!self || !workspace)
        co_return;
    // Set before the signal, so listeners read the new outcome.
    self->m_openFailure = ChatOpening::of(*workspace, item.id).next(self->m_openFailure);
    Q_EMIT self->changed();
}

} // namespace zuvex
