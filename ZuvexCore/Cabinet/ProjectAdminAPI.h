#pragma once

#include "ZuvexCore/Relay/RelayProject.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

class RelayAPI;

//! The calls that administer projects; each returns the console's whole list after the change.
class ProjectAdminAPI
{
public:
    ProjectAdminAPI() = delete;

    //! Creates a project, then reads the projects afresh; any 2xx counts as created.
    static QCoro::Task<QList<RelayProject>> createProject(RelayAPI& api, QString name, std::optional<QString> note);
    static QCoro::Task<QList<RelayProject>> setProjectArchived(RelayAPI& api, QString id, bool archived);
    static QCoro::Task<QList<RelayProject>> setProjectOrder(RelayAPI& api, QList<QString> ids);
    static QCoro::Task<QList<RelayProject>> renameProject(RelayAPI& api, QString id, QString to);
};

} // namespace zuvex
