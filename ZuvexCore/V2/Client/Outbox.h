#pragma once

#include "ZuvexCore/V2/Client/OutboxItem.h"
#include "ZuvexCore/V2/Client/V2Transport.h"
#include "ZuvexCore/Support/Cancellation.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace zuvex {

//! The V2 offline outbox: writes that could not reach the console, oldest first, mirrored after
//! every change into one JSON file (written atomically, owner-only). At most maxItems items (the
//! oldest give way); a flush drops items older than maxAge. Lives on the thread that uses it; its
//! coroutines may interleave at their awaits, as the operations below allow.
class Outbox
{
public:
    struct FlushResult
    {
        int sent = 0;      //!< accepted by the console in this flush
        int dropped = 0;   //!< refused by the console in this flush (not those too old)
        int remaining = 0; //!< still queued when the flush ended
        bool operator==(const FlushResult&) const = default;
    };

    static constexpr int maxItems = 100;
    static constexpr std::chrono::seconds maxAge{86400};

    //! Loads the queue from `filePath`. A missing file gives an empty queue; items that cannot be
    //! read (a path off the plain /api/v2/ routes included) are left out, and the file as it was is
    //! kept beside it with a ".bad" suffix.
    explicit Outbox(QString filePath);
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;
    ~Outbox();

    //! The process-wide outbox on defaultFilePath(), made on first use.
    static Outbox& shared();
    //! "ZUVEXI/outbox-v2.json" in the user's data folder (the temporary folder when there is none).
    static QString defaultFilePath();

    const QString& filePath() const { return m_filePath; }
    QList<OutboxItem> queued() const { return m_items; }
    int queuedCount() const { return int(m_items.size()); }

    //! Appends the item (the oldest give way beyond maxItems), then saves; false when the file
    //! could not be written, and then the queue is left as it was.
    bool enqueue(OutboxItem item);

    //! Sends `request`; the body of a 2xx reply. When the transport fails the write is queued and
    //! OutboxQueued(label) is thrown; a request that cannot be kept fails at once with the
    //! transport's failure as a V2Failure instead. A non-2xx reply throws its V2Failure, nothing queued.
    QCoro::Task<QByteArray> send(V2Request request, QString label, std::shared_ptr<V2Transport> transport);

    //! Sends the queue oldest first, until the transport fails or the console answers 401, 403 or
    //! 500 and above; other refusals drop the item. The file is rewritten after every item the
    //! console took, so a write it accepted is never sent again. `now` is wall time: ages span restarts.
    QCoro::Task<FlushResult> flush(std::shared_ptr<V2Transport> transport, QDateTime now);

    //! Empties the queue and deletes the file.
    void clear();
    //! Writes the queue to the file, or deletes the file when the queue is empty. False when the
    //! file could not be written (the queue in memory is unchanged either way).
    bool save();

private:
    void load();

    QString m_filePath;
    QList<OutboxItem> m_items;
    bool m_flushing = false;
    LifeGuard m_life;
};

} // namespace zuvex
