#pragma once

#include "ZuvexCore/Relay/RelayAPI.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace zuvex {

//! The calls that put files into a chat.
class AttachmentAPI
{
public:
    AttachmentAPI() = delete;

    //! The answer to an upload into a chat.
    struct AttachedFile
    {
        QString file; //!< the stored file's path on the console
        QString name;
        qint64 size = 0;
    };

    //! Uploads raw bytes into a chat, with progress.
    static QCoro::Task<AttachedFile> attachFile(RelayAPI& api, QString sessionId, QString name, QByteArray data,
                                                RelayAPI::Progress progress = {});
    //! The same, reading an open file as it goes out.
    static QCoro::Task<AttachedFile> attachFile(RelayAPI& api, QString sessionId, QString name,
                                                std::unique_ptr<QIODevice> source, RelayAPI::Progress progress = {});
    //! Sends a file inside a JSON body as Base64; the stored file's path.
    static QCoro::Task<QString> attachImage(RelayAPI& api, QString sessionId, QString name, QByteArray data);
};

BOOST_DESCRIBE_STRUCT(AttachmentAPI::AttachedFile, (), (file, name, size))

} // namespace zuvex
