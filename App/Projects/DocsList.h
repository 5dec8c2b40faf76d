#pragma once

#include "ZuvexCore/Cabinet/ProjectDoc.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace zuvex {

class DocEditor;
class KitLabel;
class RelayStore;
class Workspace;

//! A project's documents, in the console's order; a row opens its editor.
class DocsList final : public QWidget
{
    Q_OBJECT

public:
    DocsList(RelayStore* store, Workspace* workspace, RelayProject project, QWidget* parent = nullptr);

    //! The row's third line: the path, " · " and the date.
    static QString pathLine(const ProjectDoc& doc, const QDateTime& now = QDateTime::currentDateTime());

    bool loading() const { return m_loading; }
    const std::optional<QString>& failure() const { return m_failure; }
    const QList<ProjectDoc>& docs() const { return m_docs; }
    //! Shows another project's documents, loading them anew.
    void setProject(RelayProject project);
    //! The editor open for a row, if any.
    DocEditor* opened() const;
    void open(const ProjectDoc& doc);

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runLoad(QPointer<DocsList> self, quint64 generation);
    void load();
    void refresh();

    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    RelayProject m_project;
    QList<ProjectDoc> m_docs;
    bool m_loading = true;
    std::optional<QString> m_failure;
    quint64 m_generation = 0;
    QPointer<DocEditor> m_opened;

    QStackedWidget* m_states;
    QVBoxLayout* m_rows;
    KitLabel* m_failureText;
};

} // namespace zuvex
