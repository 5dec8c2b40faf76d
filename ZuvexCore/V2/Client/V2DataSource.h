/*
 * Sets out the reads as an abstract interface, apart from the writes in V2Actions, so code that
 * only shows data can depend on this class alone. A caller awaits the returned task and gets a
 * model or a list of models by value, or an exception. Lists and single entries are separate
 * operations, and the single ones take an id. The class keeps no state and caches nothing itself.
 */
#pragma once

#include "ZuvexCore/V2/Models/BackgroundProcess.h"
#include "ZuvexCore/V2/Models/Capabilities.h"
#include "ZuvexCore/V2/Models/Decision.h"
#include "ZuvexCore/V2/Models/Feature.h"
#include "ZuvexCore/V2/Models/FeatureState.h"
#include "ZuvexCore/V2/Models/MailAccount.h"
#include "ZuvexCore/V2/Models/MailFolder.h"
#include "ZuvexCore/V2/Models/MailMessage.h"
#include "ZuvexCore/V2/Models/MailMessageList.h"
#include "ZuvexCore/V2/Models/ProjectDetail.h"
#include "ZuvexCore/V2/Models/ProjectSummary.h"
#include "ZuvexCore/V2/Models/Today.h"
#include "ZuvexCore/V2/Models/Todo.h"
#include "ZuvexCore/V2/Models/TodoPlace.h"
#include "ZuvexCore/V2/Models/Usage.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! Every read of the V2 layer, in a fixed order that every implementation keeps. Each may fail:
//! the network client with a V2Failure, the demo source with a V2::APIError.
class V2DataSource
{
public:
    // Lets an owner delete an implementation through a V2DataSource pointer.
    virtual ~V2DataSource() = default;

    // The trailing numbers, 0 to 16, give the fixed order. As the operations are pure virtual, a
    // class that leaves one out cannot be instantiated.
    virtual QCoro::Task<V2::Capabilities> capabilities() = 0;                                 // 0
    virtual QCoro::Task<V2::Today> today() = 0;                                               // 1
    virtual QCoro::Task<QList<V2::ProjectSummary>> projects() = 0;                            // 2
    virtual QCoro::Task<V2::ProjectDetail> project(QString id) = 0;                           // 3
    // Either argument can be absent on its own, so an implementation has to handle four
    // combinations.
    virtual QCoro::Task<QList<V2::Feature>> features(std::optional<QString> projectId,
                                                     std::optional<V2::FeatureState> state) = 0; // 4
    virtual QCoro::Task<V2::Feature> feature(QString id) = 0;                                 // 5
    virtual QCoro::Task<QList<V2::Todo>> todos(std::optional<QString> projectId,
                                               std::optional<V2::TodoPlace> place) = 0;       // 6
    virtual QCoro::Task<V2::Todo> todo(QString id) = 0;                                       // 7
    // Only the project is optional here; openOnly has no default and must be given.
    virtual QCoro::Task<QList<V2::Decision>> decisions(std::optional<QString> projectId, bool openOnly) = 0; // 8
    virtual QCoro::Task<V2::Decision> decision(QString id) = 0;                               // 9
    virtual QCoro::Task<QList<V2::BackgroundProcess>> background(std::optional<QString> projectId) = 0; // 10
    virtual QCoro::Task<V2::BackgroundProcess> backgroundProcess(QString id) = 0;             // 11
    virtual QCoro::Task<V2::Usage> usage() = 0;                                               // 12
    virtual QCoro::Task<QList<V2::MailAccount>> mailAccounts() = 0;                           // 13
    virtual QCoro::Task<QList<V2::MailFolder>> mailFolders(QString accountId) = 0;            // 14
    // Account first, then folder: both are strings, so swapped ids would compile.
    virtual QCoro::Task<V2::MailMessageList> mailMessages(QString accountId, QString folderId) = 0; // 15
    // The message id comes with its account's id, but without the folder that mailMessages asks
    // for.
    virtual QCoro::Task<V2::MailMessage> mailMessage(QString accountId, QString id) = 0;      // 16
};

} // namespace zuvex
