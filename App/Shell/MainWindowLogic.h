#pragma once

#include "App/Projects/ProjectRoute.h"
#include "App/State/Workspace.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! The decisions of the main window, without pixels.
namespace MainWindowLogic {

//! The project a new chat goes into: the active tab's (the first tab with that id), else the
//! last project the sidebar's path names. None when neither gives one.
std::optional<QString> newChatProject(const QList<Workspace::Tab>& tabs, const std::optional<QString>& activeId,
                                      const std::optional<QString>& pathProject);

//! The project of the path's last project or folder page; documents and explorer pages do not
//! count.
std::optional<QString> pathProject(const QList<ProjectRoute>& path);

} // namespace MainWindowLogic

} // namespace zuvex
