#pragma once

// A signed-in store and workspace against the test console, whose projects and schedules are the
// console's boards.

#include "App/Kit/Theme.h"
#include "App/Shell/ShellContext.h"
#include "App/State/WorkspaceFixture.h"
#include "tools/console/ScheduleBoard.h"

namespace zuvex::test {

struct PlansFixture : WorkspaceFixture
{
    //! Unpaired: the store has no credentials and so no client.
    explicit PlansFixture(bool paired = true) : WorkspaceFixture(paired)
    {
        schedules = console::ScheduleBoard::install(console, board);
    }

    ShellContext context() { return ShellContext{store.get(), workspace.get(), preferences.get(), nullptr, &clock,
                                                 notifier.get(), nullptr}; }

    //! The bodies of the requests so far to one route, as JSON objects.
    QList<QJsonObject> bodiesTo(const QByteArray& method, const QString& path) const
    {
        QList<QJsonObject> out;
        for (const console::RecordedRequest& r : requestsTo(method, path))
            out.append(r.json().toObject());
        return out;
    }

    std::shared_ptr<console::ScheduleBoard> schedules;
};

} // namespace zuvex::test
