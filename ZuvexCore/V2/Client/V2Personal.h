#pragma once

#include "ZuvexCore/V2/Models/AccessResponse.h"
#include "ZuvexCore/V2/Models/CloudFolderResponse.h"
#include "ZuvexCore/V2/Models/CloudSearchResponse.h"
#include "ZuvexCore/V2/Models/CustomSectionData.h"
#include "ZuvexCore/V2/Models/CustomSectionListResponse.h"
#include "ZuvexCore/V2/Models/DispatchResult.h"
#include "ZuvexCore/V2/Models/MailAccountListResponse.h"
#include "ZuvexCore/V2/Models/MailActionResponse.h"
#include "ZuvexCore/V2/Models/MailFlagsRequest.h"
#include "ZuvexCore/V2/Models/MailMessageList.h"
#include "ZuvexCore/V2/Models/MailReplyResponse.h"
#include "ZuvexCore/V2/Models/PaymentsResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! The owner's personal data as the V2 layer sees it: mail, cloud files, custom sections, access
//! and payments, in a fixed order that every implementation keeps. Nothing here fetches remote
//! content for display: serverData reads only the console's own /api/v2/ addresses.
//! An implementation that overrides mailMessagePage adds `using V2Personal::mailMessagePage;` so
//! that the first-page shorthand stays visible.
class V2Personal
{
public:
    virtual ~V2Personal() = default;

    virtual QCoro::Task<V2::MailMessageList> mailMessagePage(QString accountId, QString folder, qint64 offset,
                                                             qint64 limit) = 0;                       // 0
    //! The bytes at a server-relative /api/v2/ address; nothing when the console has none.
    virtual QCoro::Task<std::optional<QByteArray>> serverData(QString url) = 0;                      // 1
    virtual QCoro::Task<QByteArray> mailAttachment(QString accountId, QString messageId, qint64 index) = 0; // 2
    virtual QCoro::Task<V2::MailAccountListResponse> setMailAccountOrder(QList<QString> ids) = 0;    // 3
    virtual QCoro::Task<V2::MailReplyResponse> replyToMail(QString accountId, QString messageId, QString text) = 0; // 4
    virtual QCoro::Task<V2::DispatchResult> assignMail(QString accountId, QString messageId,
                                                       std::optional<QString> projectId,
                                                       std::optional<QString> note) = 0;              // 5
    virtual QCoro::Task<V2::MailActionResponse> setMailFlags(QString accountId, QString messageId,
                                                             V2::MailFlagsRequest flags) = 0;         // 6
    virtual QCoro::Task<V2::MailActionResponse> moveMail(QString accountId, QString messageId, QString to) = 0; // 7
    virtual QCoro::Task<V2::CloudFolderResponse> cloudFolder(QString path) = 0;                      // 8
    virtual QCoro::Task<V2::CloudSearchResponse> searchCloud(QString query, QString path) = 0;       // 9
    virtual QCoro::Task<QByteArray> downloadCloudFile(QString path) = 0;                              // 10
    virtual QCoro::Task<V2::CustomSectionListResponse> customSections() = 0;                          // 11
    virtual QCoro::Task<V2::CustomSectionData> customSection(QString id) = 0;                         // 12
    virtual QCoro::Task<V2::AccessResponse> access(std::optional<QString> projectId) = 0;            // 13
    virtual QCoro::Task<V2::PaymentsResponse> payments() = 0;                                         // 14

    //! The first page: mailMessagePage with offset 0.
    QCoro::Task<V2::MailMessageList> mailMessagePage(QString accountId, QString folder, qint64 limit);
};

} // namespace zuvex
