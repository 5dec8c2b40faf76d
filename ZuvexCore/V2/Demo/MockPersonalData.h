#pragma once

#include "ZuvexCore/V2/Models/AccessResponse.h"
#include "ZuvexCore/V2/Models/CloudEntry.h"
#include "ZuvexCore/V2/Models/CustomSectionData.h"
#include "ZuvexCore/V2/Models/Fixtures.h"
#include "ZuvexCore/V2/Models/MailAccount.h"
#include "ZuvexCore/V2/Models/MailFolder.h"
#include "ZuvexCore/V2/Models/MailMessage.h"
#include "ZuvexCore/V2/Models/PaymentsResponse.h"

#include <QList>
#include <QMap>
#include <QString>

namespace zuvex {

//! The owner's personal data in the demo: the fixture file's mail, completed, and built-in
//! samples of the cloud, the custom sections, the access page and the payments.
struct MockPersonalData
{
    //! The sample mailbox that gets the extra folder tree; the fixture file uses the same id.
    static const QString mainMailboxId;

    explicit MockPersonalData(const V2::Fixtures& fixtures);

    //! The sample cloud: folder path to the entries directly inside it; made once per process.
    static QMap<QString, QList<V2::CloudEntry>> sampleCloud();

    QList<V2::MailAccount> accounts; // ascending `order`
    QMap<QString, QList<V2::MailFolder>> folders;
    QList<V2::MailMessage> messages;
    qint64 otherCount = 0;
    QMap<QString, QList<V2::CloudEntry>> cloud;
    QList<V2::CustomSectionData> sections;
    V2::AccessResponse access;
    V2::PaymentsResponse payments;
};

} // namespace zuvex
