#pragma once

#include "App/State/DocsListState.h"

#include <QPointer>
#include <QWidget>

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

    const DocsListState& state() const { return m_state; }
    bool loading() const { return m_state.loading(); }
    const std::optional<QString>& failure() const { return m_state.failure(); }
    const QList<ProjectDoc>& docs() const { return m_state.docs(); }
    //! Shows another project's documents, loading them anew.
    void setProject(RelayProject project);
    //! The editor open for a row, if any.
    DocEditor* opened() const;
    void open(const ProjectDoc& doc);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    DocsListState m_state;
    QPointer<Workspace> m_workspace;
    QPointer<DocEditor> m_opened;

    QStackedWidget* m_states;
    QVBoxLayout* m_rows;
    KitLabel* m_failureText;
};

} // namespace zuvex
