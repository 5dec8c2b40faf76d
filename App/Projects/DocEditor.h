#pragma once

#include "ZuvexCore/Cabinet/ProjectDoc.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;

namespace zuvex {

class KitLabel;
class MarkdownDocument;
class RelayStore;
class Segmented;
class Workspace;
class ZuvexButton;

//! Reads, previews, edits and saves one project document; the project memory ("CLAUDE.md" at
//! the root) through the memory calls and with a request for the agent's review.
class DocEditor final : public QDialog
{
    Q_OBJECT

public:
    //! `store` and `workspace` are borrowed. The document is read when the editor is first shown.
    DocEditor(RelayStore* store, Workspace* workspace, RelayProject project, ProjectDoc doc, QWidget* parent = nullptr);

    //! The record the project page opens the memory with.
    static ProjectDoc memoryDoc();

    bool isMemory() const { return m_doc.isMemory(); }
    const QString& text() const { return m_text; }
    const QString& saved() const { return m_saved; }
    bool editing() const { return m_editing; }
    bool loading() const { return m_loading; }
    //! The document was read from the console (or there is no console): only then is saving
    //! allowed, so a failed read can never be saved over the real document.
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& failure() const { return m_failure; }
    bool reviewing() const { return m_reviewing; }
    bool canSave() const { return m_loaded && m_text != m_saved; }

    void setEditing(bool editing);
    void save();
    void review();

    QSize sizeHint() const override { return {860, 720}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runLoad(QPointer<DocEditor> self);
    static QCoro::Task<void> runSave(QPointer<DocEditor> self);
    static QCoro::Task<void> runReview(QPointer<DocEditor> self);
    void setLoading(bool loading);
    void setFailure(std::optional<QString> failure);
    void setReviewing(bool reviewing);
    void setText(const QString& text);
    void refresh();

    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    RelayProject m_project;
    ProjectDoc m_doc;
    QString m_text;
    QString m_saved;
    bool m_editing = false;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_started = false;
    std::optional<QString> m_failure;
    bool m_reviewing = false;

    Segmented* m_mode;
    ZuvexButton* m_reviewButton = nullptr;
    QStackedWidget* m_body;
    QProgressBar* m_busy;
    QPlainTextEdit* m_editor;
    MarkdownDocument* m_preview;
    KitLabel* m_failureLine;
    ZuvexButton* m_saveButton;
    KitLabel* m_dirtyNote;
};

} // namespace zuvex
