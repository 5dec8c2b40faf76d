#pragma once

#include "App/State/AssistantTextState.h"

#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QStackedWidget;

namespace zuvex {

class KitLabel;
class MarkdownView;
class RelayStore;
class Segmented;
class ZuvexButton;

//! One of the assistant's two texts (part "memory" or "rules"): read from the console when first
//! shown, viewed as Markdown or edited, and saved whole. Saving is possible only after the text
//! was read, so a failed read can never be saved over the real text.
class AssistantTextPart final : public QWidget
{
    Q_OBJECT

public:
    //! `store` is borrowed.
    AssistantTextPart(RelayStore* store, QString part, QString hint, QWidget* parent = nullptr);

    AssistantTextState* state() const { return m_state; }
    const QString& part() const { return m_state->part(); }
    const QString& text() const { return m_state->text(); }
    const QString& stored() const { return m_state->stored(); }
    bool editing() const { return m_state->editing(); }
    bool loading() const { return m_state->loading(); }
    bool loaded() const { return m_state->loaded(); }
    bool saved() const { return m_state->saved(); }
    const std::optional<QString>& failure() const { return m_state->failure(); }
    std::optional<QString> loadFailure() const { return m_state->loadFailure(); }
    bool canSave() const { return m_state->canSave(); }
    bool hasUnsavedText() const { return m_state->hasUnsavedText(); }

    void setEditing(bool editing) { m_state->setEditing(editing); }
    void save();

private:
    void refresh();

    AssistantTextState* m_state;
    //! What the editor holds, as it last told or was given.
    QString m_editorText;

    Segmented* m_mode;
    QStackedWidget* m_body;
    QPlainTextEdit* m_editor;
    MarkdownView* m_view;
    KitLabel* m_emptyLine;
    QWidget* m_saveBar;
    ZuvexButton* m_saveButton;
    KitLabel* m_savedNote;
    KitLabel* m_failureNote;
};

} // namespace zuvex
