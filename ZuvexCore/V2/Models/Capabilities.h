#pragma once

#include "ZuvexCore/V2/Models/CustomSection.h"
#include "ZuvexCore/V2/Models/Tariff.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! What the console's V2 API offers to this owner (`GET /api/v2/capabilities`).
struct Capabilities
{
    struct Owner
    {
        QString name;
        QString planLabel;
    };

    // Every module starts with `enabled`, `ready` (absent when the server does not say) and `summary`.
    struct MailModule
    {
        bool enabled = false;
        std::optional<bool> ready;
        QString summary;
        qint64 accountCount = 0;
        qint64 importantCount = 0;
    };

    struct FilesModule
    {
        bool enabled = false;
        std::optional<bool> ready;
        QString summary;
        std::optional<QString> host;
        std::optional<qint64> usedBytes;
        std::optional<qint64> totalBytes;
    };

    struct ComputersModule
    {
        bool enabled = false;
        std::optional<bool> ready;
        QString summary;
        qint64 online = 0;
        qint64 total = 0;
    };

    struct CustomSectionsModule
    {
        bool enabled = false;
        std::optional<bool> ready;
        QString summary;
        qint64 limit = 0;
        QList<CustomSection> sections;
    };

    //! Each module is always present; whether it is in use is its own `enabled`.
    struct Modules
    {
        MailModule mail;
        FilesModule files;
        ComputersModule computers;
        CustomSectionsModule customSections;
    };

    qint64 apiVersion = 0;
    bool mock = false; // the server answers with demo data
    QString serverTime;
    Owner owner;
    Tariff tariff;
    Modules modules;
};
BOOST_DESCRIBE_STRUCT(Capabilities, (), (apiVersion, mock, serverTime, owner, tariff, modules))
BOOST_DESCRIBE_STRUCT(Capabilities::Owner, (), (name, planLabel))
BOOST_DESCRIBE_STRUCT(Capabilities::MailModule, (), (enabled, ready, summary, accountCount, importantCount))
BOOST_DESCRIBE_STRUCT(Capabilities::FilesModule, (), (enabled, ready, summary, host, usedBytes, totalBytes))
BOOST_DESCRIBE_STRUCT(Capabilities::ComputersModule, (), (enabled, ready, summary, online, total))
BOOST_DESCRIBE_STRUCT(Capabilities::CustomSectionsModule, (), (enabled, ready, summary, limit, sections))
BOOST_DESCRIBE_STRUCT(Capabilities::Modules, (), (mail, files, computers, customSections))

} // namespace zuvex::V2
