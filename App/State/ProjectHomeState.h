#pragma once

#include "App/State/SectionState.h"

#include <QPointer>
#include <QString>

#include <map>

namespace zuvex {

class Workspace;

//! What a project's page sends to the console, without pixels: a folder's new name. The
//! project's caches are read again afterwards, also when the page went meanwhile.
class ProjectHomeState final : public SectionState
{
    Q_OBJECT

public:
    //! `store` and `workspace` are borrowed.
    ProjectHomeState(QString projectId, RelayStore* store, Workspace* workspace, QObject* parent = nullptr);

    //! A refusal is silent: the reload brings back the console's name.
    QCoro::Task<void> renameFolder(QString folderId, QString name);

private:
    QString m_projectId;
    QPointer<Workspace> m_workspace;
    //! One per folder, so that renaming two side by side drops neither.
    std::map<QString, SectionCall> m_renames;
};

} // namespace zuvex
