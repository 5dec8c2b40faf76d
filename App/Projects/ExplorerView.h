#pragma once

#include "App/Projects/ExplorerSide.h"
#include "ZuvexCore/Cabinet/CommitSummary.h"
#include "ZuvexCore/Cabinet/TreeEntry.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QDialog>
#include "ZuvexCore/Live/RelayStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace zuvex {


class Segmented;

//! One project's tree, history and uncommitted changes. Wide (the explorer window): the list in
//! a 320-point column and the chosen file or commit beside it. Narrow (inline in the projects
//! column): the column alone, a chosen file or commit opening in a sheet.
class ExplorerView final : public QWidget
{
    Q_OBJECT

public:
    using Side = ExplorerSide;

    //! `store` is borrowed.
    ExplorerView(RelayStore* store, RelayProject project, bool wide, QWidget* parent = nullptr);

    const RelayProject& project() const { return m_project; }
    //! The same project as the store now lists it (a new name, say); nothing is fetched again.
    void setProject(RelayProject project) { m_project = std::move(project); }
    bool wide() const { return m_wide; }

    Side side() const { return m_side; }
    void setSide(Side side);
    const std::optional<TreeEntry>& file() const { return m_file; }
    const std::optional<CommitSummary>& commit() const { return m_commit; }

    //! The views shown now; null when their side is not shown.
    QWidget* listArea() const { return m_list; }
    QWidget* detailArea() const { return m_detail; }
    //! The sheet open in the narrow form, if any.
    QDialog* sheet() const { return m_sheet; }

private:
    void showList();
    void showDetail();
    void openFile(TreeEntry entry);
    void openCommit(CommitSummary commit);
    void openSheet(const QString& title, QWidget* content);

    QPointer<RelayStore> m_store;
    RelayProject m_project;
    bool m_wide;
    Side m_side = Side::files;
    std::optional<TreeEntry> m_file;
    std::optional<CommitSummary> m_commit;
    Segmented* m_switch;
    QVBoxLayout* m_columnLayout;
    QVBoxLayout* m_detailLayout = nullptr;
    QWidget* m_list = nullptr;
    QWidget* m_detail = nullptr;
    QPointer<QDialog> m_sheet;
};

//! A sheet of the narrow explorer: a header with the title (two lines at most) and "Готово",
//! then the content; at least 720 × 520.
class SheetFrame final : public QDialog
{
    Q_OBJECT

public:
    SheetFrame(const QString& title, QWidget* content, QWidget* parent);
};

} // namespace zuvex
