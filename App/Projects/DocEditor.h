#pragma once

#include "App/State/DocEditorState.h"

#include <QDialog>

class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace zuvex {

class KitLabel;
class MarkdownDocument;
class Segmented;
class ZuvexButton;

//! Reads, previews, edits and saves one project document; the project memory ("CLAUDE.md" at
//! the root) with a request for the agent's review. Shows its state and starts its calls.
class DocEditor final : public QDialog
{
    Q_OBJECT

public:
    //! `store` and `workspace` are borrowed. The document is read when the editor is first shown.
    DocEditor(RelayStore* store, Workspace* workspace, RelayProject project, ProjectDoc doc, QWidget* parent = nullptr);

    //! The record the project page opens the memory with.
    static ProjectDoc memoryDoc();

    const DocEditorState& state() const { return m_state; }
    bool isMemory() const { return m_state.isMemory(); }
    const QString& text() const { return m_state.text(); }
    const QString& saved() const { return m_state.saved(); }
    bool editing() const { return m_state.editing(); }
    bool loading() const { return m_state.loading(); }
    bool loaded() const { return m_state.loaded(); }
    const std::optional<QString>& failure() const { return m_state.failure(); }
    bool reviewing() const { return m_state.reviewing(); }
    bool canSave() const { return m_state.canSave(); }

    void setEditing(bool editing);
    void save();
    void review();

    QSize sizeHint() const override { return {860, 720}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader(QVBoxLayout* layout);
    void buildReviewStrip(QVBoxLayout* layout);
    void buildBody(QVBoxLayout* layout);
    void buildFooter(QVBoxLayout* layout);
    void refresh();

    DocEditorState m_state;
    bool m_started = false;
    //! The text the editor holds, as typed or as given.
    QString m_edited;
    //! The text the preview was last given.
    std::optional<QString> m_previewed;

    Segmented* m_mode = nullptr;
    ZuvexButton* m_reviewButton = nullptr;
    QStackedWidget* m_body = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    MarkdownDocument* m_preview = nullptr;
    KitLabel* m_failureLine = nullptr;
    ZuvexButton* m_saveButton = nullptr;
    KitLabel* m_dirtyNote = nullptr;
};

} // namespace zuvex
