#pragma once

#include "ZuvexCore/Support/Clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zuvex {

class Preferences;

//! What the build says of itself: the version, the build number and the update feed's address
//! (CMake cache values; an empty feed address means none is configured).
struct BuildInfo
{
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    QString feedAddress;

    static BuildInfo application();
};

//! The one update checker of the process. It reads the feed whose address the build gives,
//! compares the newest version there with the installed one and, when newer, says so with the
//! address of its download page. It never downloads or installs anything. A manual check first
//! tries the feed with a HEAD request and leaves a note when that fails. While automatic checks
//! are on, one runs a day after the last, on the monotonic clock; none runs at start-up.
class Updater final : public QObject
{
    Q_OBJECT

public:
    struct ProbeResult
    {
        enum class Kind { ok, missing, failed };
        Kind kind = Kind::ok;
        //! Why, for `failed`.
        QString text;
        bool operator==(const ProbeResult&) const = default;
    };

    //! The newest release the feed lists.
    struct FeedItem
    {
        QString version;
        //! The download page; only http and https addresses are kept.
        std::optional<QUrl> page;
        bool operator==(const FeedItem&) const = default;
    };

    static inline const QString automaticKey = QStringLiteral("zuvex.updates.automatic");
    static inline const QString lastCheckKey = QStringLiteral("zuvex.updates.lastCheck");
    static constexpr std::chrono::milliseconds probeTimeout{8000};
    static constexpr std::chrono::milliseconds feedTimeout{20000};
    static constexpr std::chrono::hours automaticInterval{24};

    using Now = std::function<QDateTime()>;

    //! Nothing is owned; all outlive the updater.
    Updater(BuildInfo info, Preferences* preferences, QNetworkAccessManager* network, Clock* clock,
            QObject* parent = nullptr);
    ~Updater() override;

    //! Made on first use over the application's build, preferences, network and clock.
    static Updater* shared();

    //! "1.4 (27)"; an absent part reads "—".
    static QString versionText(const BuildInfo& info);
    QString versionText() const { return versionText(m_info); }
    //! The address as a URL with a scheme and a host; nothing otherwise.
    static std::optional<QUrl> feedURL(const QString& address);
    std::optional<QUrl> feedURL() const { return feedURL(m_info.feedAddress); }
    //! Dotted whole numbers compared part by part, missing parts as 0: below 0 when `a` is older.
    //! Nothing when either is not such a version.
    static std::optional<int> compareVersions(QStringView a, QStringView b);
    //! The feed's JSON object {"version": "1.5", "page": "https://…"}; nothing when it does not read.
    static std::optional<FeedItem> readFeed(const QByteArray& body);

    bool canCheck() const { return m_canCheck; }
    const std::optional<QDateTime>& lastCheck() const { return m_lastCheck; }
    const std::optional<QString>& note() const { return m_note; }
    bool checking() const { return m_checking; }
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);

    //! The manual check; returns at once. Ignored while one runs.
    void checkNow();
    //! HEAD on the feed, 8 s at most; the body is not read.
    QCoro::Task<ProbeResult> probe(std::optional<QUrl> url);

    //! The wall clock of the last-check time (tests).
    void setNow(Now now) { m_now = std::move(now); }

Q_SIGNALS:
    void canCheckChanged();
    void lastCheckChanged();
    void noteChanged();
    void checkingChanged();
    void automaticChecksChanged();
    //! A newer version is listed; `asked` is whether the owner started the check.
    void updateFound(const zuvex::Updater::FeedItem& item, bool asked);
    //! The owner's check found nothing newer than `installed`.
    void upToDate(const QString& installed);
    //! The owner's check could not read the feed.
    void checkFailed(const QString& text);

private:
    static QCoro::Task<void> runManual(QPointer<Updater> self);
    static QCoro::Task<void> runAutomatic(QPointer<Updater> self);
    //! Reads the feed and reports; what the platform's own check did.
    static QCoro::Task<void> readAndReport(QPointer<Updater> self, bool asked);
    void scheduleAutomatic();
    void setCanCheck(bool value);
    void setChecking(bool value);
    void setNote(std::optional<QString> value);
    void markChecked();

    BuildInfo m_info;
    Preferences* m_preferences;
    QNetworkAccessManager* m_network;
    Clock* m_clock;
    Now m_now;
    bool m_canCheck = true;
    std::optional<QDateTime> m_lastCheck;
    std::optional<QString> m_note;
    bool m_checking = false;
    std::unique_ptr<Clock::Timer> m_daily;
};

} // namespace zuvex
