#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/ProjectDoc.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace zuvex {

class Workspace;

//! What the document editor reads, keeps and sends for one project document, without pixels;
//! the project memory ("CLAUDE.md" at the root) through the memory calls, with a request for
//! the agent's review.
class DocEditorState final : public SectionState
{
    Q_OBJECT

public:
    //! `store` and `workspace` are borrowed.
    DocEditorState(RelayStore* store, Workspace* workspace, RelayProject project, ProjectDoc doc,
                   QObject* parent = nullptr);

    const ProjectDoc& doc() const { return m_doc; }
    bool isMemory() const { return m_doc.isMemory(); }
    const QString& text() const { return m_text; }
    //! The text as last read from the console; a save leaves it.
    const QString& saved() const { return m_saved; }
    bool editing() const { return m_editing; }
    //! Until the first read ended.
    bool loading() const { return !m_loaded && !m_read.failure(); }
    //! The document was read from the console: only then is saving allowed, so a failed read
    //! can never be saved over the real document.
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& failure() const { return m_failure; }
    bool reviewing() const { return m_review.running(); }
    bool canSave() const { return m_loaded && m_text != m_saved; }
    bool dirty() const { return m_text != m_saved; }

    //! The document's text; an empty one opens for editing.
    QCoro::Task<void> load();
    //! Sends the text as the whole document; `closeRequested` once the console has it.
    QCoro::Task<void> save();
    //! Asks the agent to review the project's instructions; once the console started that chat,
    //! `closeRequested`, then the chat comes forward.
    QCoro::Task<void> review();
    void setText(const QString& text);
    void setEditing(bool editing);

Q_SIGNALS:
    //! The work of the editor is done: it closes.
    void closeRequested();

private:
    QPointer<Workspace> m_workspace;
    RelayProject m_project;
    ProjectDoc m_doc;
    QString m_text;
    QString m_saved;
    bool m_editing = false;
    bool m_loaded = false;
    std::optional<QString> m_failure;
    SectionCall m_read;
    SectionCall m_save;
    SectionCall m_review;
};

} // namespace zuvex
