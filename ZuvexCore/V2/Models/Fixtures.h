#pragma once

#include "ZuvexCore/V2/Models/BackgroundProcess.h"
#include "ZuvexCore/V2/Models/Capabilities.h"
#include "ZuvexCore/V2/Models/Decision.h"
#include "ZuvexCore/V2/Models/Feature.h"
#include "ZuvexCore/V2/Models/MailAccount.h"
#include "ZuvexCore/V2/Models/MailFolder.h"
#include "ZuvexCore/V2/Models/MailMessage.h"
#include "ZuvexCore/V2/Models/ProjectDetail.h"
#include "ZuvexCore/V2/Models/Today.h"
#include "ZuvexCore/V2/Models/Todo.h"
#include "ZuvexCore/V2/Models/Usage.h"

#include <QList>
#include <QMap>
#include <QString>

namespace zuvex::V2 {

//! The layout of the demo data file: every section is required, unknown top-level keys are
//! ignored, and each section keeps its own model's rules.
struct Fixtures
{
    //! The demo mailbox.
    struct Mail
    {
        QList<MailAccount> accounts; // listed by ascending `order`
        QMap<QString, QList<MailFolder>> folders; // by mailbox id
        QList<MailMessage> messages; // of every mailbox
        qint64 otherCount = 0; // reported for the inbox across all mailboxes
    };

    Capabilities capabilities;
    Today today;
    QList<ProjectDetail> projects;
    QList<Feature> features;
    QList<Todo> todos;
    QList<Decision> decisions;
    QList<BackgroundProcess> background;
    Usage usage; // its rules are the demo's usage rules until a save replaces them
    Mail mail;
};
BOOST_DESCRIBE_STRUCT(Fixtures, (),
                      (capabilities, today, projects, features, todos, decisions, background, usage, mail))
BOOST_DESCRIBE_STRUCT(Fixtures::Mail, (), (accounts, folders, messages, otherCount))

} // namespace zuvex::V2
