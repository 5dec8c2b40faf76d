/*
 * Checks a feed for a newer version, on request or by a repeating timer, and reports through
 * signals. A manual check first probes the address with HEAD and turns a failure into a note; only
 * after a 200 does it read the feed. The timer goes straight to the read, and both end in
 * readAndReport(), which compares versions. The work runs in coroutines on a guarded pointer,
 * which is tested again after a wait before the updater is used.
 */
#include "App/Settings/Updater.h"

#include "App/Platform/Preferences.h"
#include "ZuvexCore/Relay/TransportErrorText.h"
#include "ZuvexCore/Relay/UrlSession.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The answer of one request to the feed's site, released when the frame ends.
struct Answer
{
    // Empty when no HTTP answer came or the time ran out, so callers test it first and turn to the
    // error only without it.
    std::optional<int> status;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false;
    QByteArray body;
};

QCoro::Task<Answer> send(QNetworkAccessManager* network, Clock* clock, QUrl url, QByteArray method,
                         std::chrono::milliseconds limit)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    QNetworkReply* reply = network->sendCustomRequest(request, method);
    const QPointer<QNetworkReply> watched(reply);
    Answer answer;
    bool* timedOut = &answer.timedOut;
    // The callback writes into this frame's answer, so the timer is dropped as soon as the wait is
    // over. abort() ends the reply, which resumes the coroutine.
    std::unique_ptr<Clock::Timer> expire = clock->schedule(limit, [watched, timedOut] {
        if (watched && watched->isRunning()) {
            *timedOut = true;
            watched->abort();
        }
    });
    if (reply->isRunning())
        co_await reply;
    expire.reset();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Headers may arrive before the time runs out; such a half-finished answer is treated as
    // having no status.
    if (status.isValid() && !answer.timedOut)
        answer.status = status.toInt();
    answer.error = reply->error();
    if (answer.status && method != "HEAD"_ba)
        answer.body = reply->readAll();
    reply->deleteLater();
    co_return answer;
}

// An aborted reply reports a cancelled operation, so the flag is what makes the text speak of a
// timeout.
QString failureText(const Answer& answer)
{
    return transportErrorText(answer.timedOut ? QNetworkReply::TimeoutError : answer.error);
}

} // namespace

Updater::Updater(BuildInfo info, Preferences* preferences, QNetworkAccessManager* network, Clock* clock,
                 QObject* parent)
    : QObject(parent), m_info(std::move(info)), m_preferences(preferences), m_network(network), m_clock(clock),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    if (const std::optional<qint64> millis = m_preferences->intValue(lastCheckKey))
        m_lastCheck = QDateTime::fromMSecsSinceEpoch(*millis, Qt::UTC);
    scheduleAutomatic();
}

Updater::~Updater() = default;

// Created on the first call and owned by the application object, which therefore has to exist by
// then.
Updater* Updater::shared()
{
    static Updater* instance =
        new Updater(BuildInfo::application(), Preferences::shared(), UrlSession::quick()->manager(), Clock::system(),
                    QCoreApplication::instance());
    return instance;
}

// Gives "1.4 (27)" for version 1.4, build 27; a missing or empty part becomes a dash.
QString Updater::versionText(const BuildInfo& info)
{
    const auto part = [](const std::optional<QString>& text) {
        return text && !text->isEmpty() ? *text : u"—"_s;
    };
    return part(info.shortVersion) + u" ("_s + part(info.build) + u")"_s;
}

// Strict parsing alone would accept a relative address, so a scheme and a host are required as
// well.
std::optional<QUrl> Updater::feedURL(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (address.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Parts are compared as numbers, with leading zeros dropped: in 1.10 against 1.9 the part 10 has
// more digits than 9, so the result is 1. Missing parts count as 0, which makes 1.2 equal to
// 1.2.0. A text such as 1.2-beta gives nullopt, not an order.
std::optional<int> Updater::compareVersions(QStringView a, QStringView b)
{
    static const QRegularExpression shape(u"^[0-9]+(\\.[0-9]+)*$"_s);
    if (!shape.match(a).hasMatch() || !shape.match(b).hasMatch())
        return std::nullopt;
    const QList<QStringView> left = a.split(u'.');
    const QList<QStringView> right = b.split(u'.');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // Compared as digit strings, so no part is too long to compare.
        QStringView l = i < left.size() ? left[i] : u"0";
        QStringView r = i < right.size() ? right[i] : u"0";
        while (l.size() > 1 && l.front() == u'0')
            l = l.mid(1);
        while (r.size() > 1 && r.front() == u'0')
            r = r.mid(1);
        if (l.size() != r.size())
            return l.size() < r.size() ? -1 : 1;
        if (const int order = l.compare(r); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

std::optional<Updater::FeedItem> Updater::readFeed(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(u"version"_s);
    // The comparison with 0 serves only to test the version's shape; its result is not used.
    if (!version.isString() || !compareVersions(version.toString(), u"0"))
        return std::nullopt;
    FeedItem item{version.toString(), std::nullopt};
    // Only a web page is ever opened from the feed.
    const QUrl page(object.value(u"page"_s).toString(), QUrl::StrictMode);
    if (page.isValid() && (page.scheme() == u"https" || page.scheme() == u"http") && !page.host().isEmpty())
        item.page = page;
    return item;
}

bool Updater::automaticChecks() const
{
    return m_preferences->boolValue(automaticKey).value_or(true);
}

void Updater::setAutomaticChecks(bool on)
{
    // Turning checks on while nothing is stored still goes through, so the owner's choice is
    // written down even though it matches the default.
    if (on == automaticChecks() && m_preferences->contains(automaticKey))
        return;
    m_preferences->setBool(automaticKey, on);
    scheduleAutomatic();
    Q_EMIT automaticChecksChanged();
}

// Dropping the old timer first leaves at most one armed, and none when checks are off. The
// callback arms the next round before it starts its own check.
void Updater::scheduleAutomatic()
{
    m_daily.reset();
    if (!automaticChecks())
        return;
    QPointer<Updater> self(this);
    m_daily = m_clock->schedule(automaticInterval, [self] {
        if (!self)
            return;
        self->scheduleAutomatic();
        QCoro::Task<void> task = runAutomatic(self);
    });
}

void Updater::checkNow()
{
    if (m_checking)
        return;
    setChecking(true);
    setNote(std::nullopt);
    QCoro::Task<void> task = runManual(QPointer<Updater>(this));
}

// Any status other than 200 counts as missing; failed means that no usable answer came. No member
// is used after the wait, so the updater may be gone by then.
QCoro::Task<Updater::ProbeResult> Updater::probe(std::optional<QUrl> url)
{
    if (!url)
        co_return ProbeResult{ProbeResult::Kind::failed, u"непонятный адрес ленты обновлений"_s};
    auto sent = send(m_network, m_clock, *url, "HEAD"_ba, probeTimeout);
    const Answer answer = co_await sent;
    if (!answer.status)
        co_return ProbeResult{ProbeResult::Kind::failed, failureText(answer)};
    co_return ProbeResult{*answer.status == 200 ? ProbeResult::Kind::ok : ProbeResult::Kind::missing, QString()};
}

QCoro::Task<void> Updater::runManual(QPointer<Updater> self)
{
    auto probing = self->probe(self->feedURL());
    const ProbeResult result = co_await probing;
    if (!self)
        co_return;
    switch (result.kind) {
    case ProbeResult::Kind::ok: {
        // The check itself goes on after the button is free again, as the platform's would.
        QCoro::Task<void> check = readAndReport(self, true);
        break;
    }
    case ProbeResult::Kind::missing:
        self->setNote(u"Страница обновлений ещё не выложена — проверять пока негде."_s);
        break;
    case ProbeResult::Kind::failed:
        self->setNote(u"Не дотянулся до сайта: "_s + result.text);
        break;
    }
    self->setChecking(false);
}

QCoro::Task<void> Updater::runAutomatic(QPointer<Updater> self)
{
    if (!self->canCheck() || !self->automaticChecks())
        co_return;
    auto reading = readAndReport(self, false);
    co_await reading;
}

// m_canCheck lets one read run at a time and is set back before any result is reported. Failures
// and "nothing newer" are told only to an owner who asked, while a newer version is always
// announced: with 1.9 installed, a feed offering 1.10 gives order -1 and emits updateFound.
QCoro::Task<void> Updater::readAndReport(QPointer<Updater> self, bool asked)
{
    const std::optional<QUrl> url = self->feedURL();
    if (!self->m_canCheck || !url)
        co_return;
    self->setCanCheck(false);
    auto sent = send(self->m_network, self->m_clock, *url, "GET"_ba, feedTimeout);
    const Answer answer = co_await sent;
    if (!self)
        co_return;
    self->setCanCheck(true);
    if (!answer.status || *answer.status != 200) {
        if (asked)
            Q_EMIT self->checkFailed(answer.status ? u"сайт ответил "_s + QString::number(*answer.status)
                                                   : failureText(answer));
        co_return;
    }
    const std::optional<FeedItem> item = readFeed(answer.body);
    if (!item) {
        if (asked)
            Q_EMIT self->checkFailed(u"лента обновлений не читается"_s);
        co_return;
    }
    // Reached only with a readable feed, so a failed attempt leaves the last check's time alone.
    self->markChecked();
    const QString installed = self->m_info.shortVersion.value_or(QString());
    const std::optional<int> order = compareVersions(installed, item->version);
    if (order && *order < 0)
        Q_EMIT self->updateFound(*item, asked);
    else if (asked)
        Q_EMIT self->upToDate(installed);
}

// Stored as UTC milliseconds, the form the constructor reads back at the next start.
void Updater::markChecked()
{
    const QDateTime now = m_now();
    m_preferences->setInt(lastCheckKey, now.toMSecsSinceEpoch());
    m_lastCheck = now;
    Q_EMIT lastCheckChanged();
}

void Updater::setCanCheck(bool value)
{
    if (m_canCheck != value) {
        m_canCheck = value;
        Q_EMIT canCheckChanged();
    }
}

void Updater::setChecking(bool value)
{
    if (m_checking != value) {
        m_checking = value;
        Q_EMIT checkingChanged();
    }
}

// As in the two setters above, the value is in place before the signal goes out, and an equal
// value sends none.
void Updater::setNote(std::optional<QString> value)
{
    if (m_note != value) {
        m_note = std::move(value);
        Q_EMIT noteChanged();
    }
}

} // namespace zuvex
