#pragma once

#include "ZuvexCore/Relay/UrlSession.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>

namespace zuvex::test {

//! Lets the event loop run until no request of the session is in flight, or a few seconds pass.
//! A request still queued in the client has reached no console, so waiting for the console's
//! answers misses it; and a reply torn down with its session leaves its task waiting for ever.
inline bool untilRepliesEnd(const UrlSession& session)
{
    return QTest::qWaitFor([&] {
        const QList<QNetworkReply*> replies = session.manager()->findChildren<QNetworkReply*>();
        return std::ranges::all_of(replies, [](const QNetworkReply* r) { return r->isFinished(); });
    });
}

} // namespace zuvex::test
