#pragma once

#include "ZuvexCore/Cabinet/InboxEntry.h"
#include "ZuvexCore/Relay/RelayAPI.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;

namespace zuvex {

//! The calls of the file exchange with the agent. Each takes the client it goes through, which
//! its caller keeps alive while the call runs.
class ExchangeAPI
{
public:
    ExchangeAPI() = delete;

    //! A folder of the exchange; the empty path is its root.
    static QCoro::Task<QList<InboxEntry>> inbox(RelayAPI& api, QString path);
    static QCoro::Task<QByteArray> inboxFile(RelayAPI& api, QString path);
    static QCoro::Task<void> makeInboxFolder(RelayAPI& api, QString path, QString name);
    static QCoro::Task<void> removeFromInbox(RelayAPI& api, QString path);
    //! Uploads into the folder `path` (empty: the root) under `name`.
    static QCoro::Task<void> uploadToInbox(RelayAPI& api, QString path, QString name, QByteArray data);
    //! The same, reading an open file as it goes out and reporting the share sent.
    static QCoro::Task<void> uploadToInbox(RelayAPI& api, QString path, QString name,
                                           std::unique_ptr<QIODevice> source, RelayAPI::Progress progress = {});
};

} // namespace zuvex
