#include "ZuvexCore/Relay/UrlSession.h"

#include "ZuvexCore/Support/Clock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

using namespace std::chrono_literals;

namespace zuvex {

UrlSession::UrlSession(Timeouts timeouts, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_timeouts(timeouts)
    , m_clock(clock)
{
    // The token goes to the console's own origin only: a redirect elsewhere (https→http
    // included, the scheme being part of the origin) is refused.
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_manager->setAutoDeleteReplies(false);
}

UrlSession::~UrlSession() = default;

namespace {

UrlSession* shared(QPointer<UrlSession>& slot, UrlSession::Timeouts timeouts)
{
    // Owned by the application object, so it goes before Qt's networking shuts down.
    if (!slot)
        slot = new UrlSession(timeouts, Clock::system(), QCoreApplication::instance());
    return slot;
}

} // namespace

UrlSession* UrlSession::quick()
{
    static QPointer<UrlSession> session;
    return shared(session, {15s, 45s});
}

UrlSession* UrlSession::stream()
{
    static QPointer<UrlSession> session;
    return shared(session, {120s, std::chrono::hours(24 * 7)});
}

} // namespace zuvex
