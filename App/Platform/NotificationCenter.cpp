/*
 * Plays the notification service in memory: add() keeps every accepted post in `posted` and the
 * current one per identifier in `shown`, and act() answers only from `shown`, so a request must be
 * added and not withdrawn before it can get a response.
 */
#include "App/Platform/NotificationCenter.h"

#include <stdexcept>

namespace zuvex {

QCoro::Task<NotificationCenter::Authorization> MemoryNotificationCenter::authorization()
{
    co_return status;
}

QCoro::Task<bool> MemoryNotificationCenter::requestAuthorization()
{
    ++authorizationRequests;
    if (status == Authorization::notDetermined)
        status = grantOnRequest ? Authorization::authorized : Authorization::denied;
    co_return status == Authorization::authorized;
}

QCoro::Task<void> MemoryNotificationCenter::add(NotificationRequest request)
{
    // A refused post leaves both lists untouched.
    if (failPosting)
        throw std::runtime_error("notification refused");
    posted.append(request);
    // A repeated identifier takes the earlier one's place, so `shown` holds no duplicates from
    // here.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].identifier == request.identifier) {
            shown[i] = request;
            co_return;
        }
    }
    shown.append(std::move(request));
}

void MemoryNotificationCenter::act(const QString& requestIdentifier, const QString& actionIdentifier,
                                   std::optional<QString> text)
{
    for (const NotificationRequest& r : shown) {
        if (r.identifier == requestIdentifier) {
            Q_EMIT responded({actionIdentifier, std::move(text), r.identifier, r.content.userInfo});
            return;
        }
    }
}

} // namespace zuvex
