#pragma once

#include "App/Kit/FeedRowPainter.h"
#include "App/Session/FeedLook.h"
#include "ZuvexCore/Support/Clock.h"

#include <QList>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

namespace zuvex {

class SessionController;
class SessionFeed;
struct SubagentRun;

//! The rows of one chat feed as a feed view shows them: the top-level rows, or the rows of one
//! sub-agent's own work, with "Agent"/"Task" calls whose run the feed holds drawn as agent
//! cards. The feed's row and run signals become per-row changes of the view.
//!
//! A chat screen's feed shows only a window of its newest rows, with the earlier-rows button
//! above them, and a placeholder while the chat has no row at all; both are rows of their own.
//!
//! Rows that come in a burst (a catch-up applied batch after batch, more rows than a window)
//! are held back and shown together once per `burstShow`; the view measures nothing off screen
//! until the burst is over.
class SessionFeedModel final : public FeedViewModel
{
    Q_OBJECT

public:
    //! What stands above the feed's rows, if anything.
    enum class Extra { none, placeholder, earlier };

    //! What the empty chat says: its history is still loading, or it has been read and is empty.
    struct Placeholder
    {
        bool loaded = false;
        QString projectName;
        bool operator==(const Placeholder&) const = default;
    };

    //! The first window, the step of the earlier-rows button and the most it counts.
    static constexpr qsizetype pageSize = 300;
    //! Appends less than `burstGap` apart make a burst once `burstAppends` of them came with
    //! more rows than a window; it is over once none came for `burstGap`.
    static constexpr std::chrono::milliseconds burstGap{100};
    static constexpr int burstAppends = 3;
    //! How often a burst shows the rows held back: each showing lays out and paints the rows at
    //! the end, which the next batch pushes on at once.
    static constexpr std::chrono::milliseconds burstShow{60};
    static inline const QString placeholderRowId = QStringLiteral("zuvex.placeholder");
    static inline const QString earlierRowId = QStringLiteral("zuvex.earlier");

    //! With `parentId` the rows of that sub-agent; without it the rows no sub-agent produced.
    //! Bursts are timed on `clock`.
    explicit SessionFeedModel(SessionFeed* feed, std::optional<QString> parentId = std::nullopt,
                              Clock* clock = Clock::system(), QObject* parent = nullptr);
    ~SessionFeedModel() override;

    //! Restyles every row (a new appearance, accent, text scale or owner name).
    void setLook(FeedLook look);
    const FeedLook& look() const { return *m_look; }

    //! Only the newest `window` rows are shown (none: every row).
    void setWindow(std::optional<qsizetype> window);
    const std::optional<qsizetype>& window() const { return m_window; }
    //! The earlier-rows button's click: `pageSize` more rows. The window never shrinks.
    void showEarlier();
    //! Rows left out above the window.
    qsizetype hiddenCount() const { return m_first; }
    //! Shown while the feed has no row at all; none shows nothing there.
    void setPlaceholder(std::optional<Placeholder> placeholder);
    const std::optional<Placeholder>& placeholder() const { return m_placeholder; }
    Extra extra() const { return m_extra; }

    //! While the chat's stream does not reach the console a streaming text does not say that
    //! it is being typed; it says so again once the stream is back.
    void setStreamLive(bool live);
    bool streamLive() const { return m_streamLive; }
    //! Keeps `streamLive` to the controller's connection.
    void followStream(SessionController* controller);

    //! The feed row shown at a view index; -1 for the placeholder and the earlier-rows button.
    qsizetype feedIndex(qsizetype index) const;

    qsizetype count() const override;
    QString rowId(qsizetype index) const override;
    std::unique_ptr<FeedRowPainter> painter(qsizetype index, quint32 state) const override;
    bool refresh(FeedRowPainter& painter, qsizetype index) const override;
    qreal estimate(qsizetype index, qreal width) const override;
    bool rowsComing() const override { return m_burst; }

private:
    bool shows(qsizetype feedIndex) const;
    const SubagentRun* runOf(qsizetype index) const;
    //! The view index of a feed row, or -1 when it is not shown.
    qsizetype shownIndex(qsizetype feedIndex) const;
    void rebuild();
    qsizetype head() const { return m_extra == Extra::none ? 0 : 1; }
    //! The first of `size` candidate rows that the window shows.
    qsizetype firstFor(qsizetype size) const;
    Extra extraNow() const;
    //! What the extra row says, to tell whether it must be drawn again.
    QString extraKey() const;
    //! Brings the extra row in line with the state, announcing what changed.
    void syncExtra();

    void onRowsAppended(qsizetype first, qsizetype count);
    //! Shows the rows appended from `first` on.
    void appendShown(qsizetype first, qsizetype count);
    //! Shows the rows held back while they came in a burst.
    void publishHeld();
    void dropHeld();
    //! Ends the burst once no append came for a gap; otherwise looks again when one would have.
    void checkQuiet();
    void endBurst();
    void onRowsReplaced(qsizetype first, qsizetype count);
    void onRowsRemoved(qsizetype first, qsizetype count);
    void onAgentsChanged(qsizetype first, qsizetype count);

    QPointer<SessionFeed> m_feed;
    std::optional<QString> m_parentId;
    std::shared_ptr<const FeedLook> m_look;
    //! Feed indices of the rows this feed shows, ascending; the window shows those from m_first.
    QList<qsizetype> m_shown;
    qsizetype m_first = 0;
    std::optional<qsizetype> m_window;
    std::optional<Placeholder> m_placeholder;
    Extra m_extra = Extra::none;
    QString m_extraKey;
    bool m_streamLive = true;
    Clock* m_clock;
    //! How many appends in a row came soon after the one before, with how many rows, and when
    //! the last one came.
    int m_appendRun = 0;
    qsizetype m_runRows = 0;
    std::optional<std::chrono::milliseconds> m_lastAppend;
    std::optional<std::chrono::milliseconds> m_lastShown;
    bool m_burst = false;
    //! While rows come in a burst they are held back: the feed index of the first row not shown
    //! yet, or -1; the showing that is due.
    qsizetype m_heldFrom = -1;
    std::unique_ptr<Clock::Timer> m_showing;
    std::unique_ptr<Clock::Timer> m_quietCheck;
};

} // namespace zuvex
