#pragma once

#include <QCoroTask>
#include <QPointer>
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

    const QString& part() const { return m_part; }
    const QString& text() const { return m_text; }
    const QString& stored() const { return m_stored; }
    bool editing() const { return m_editing; }
    bool loading() const { return m_loading; }
    //! The last read succeeded (or there is no console to read from).
    bool loaded() const { return m_loaded; }
    bool saved() const { return m_saved; }
    const std::optional<QString>& failure() const { return m_failure; }
    const std::optional<QString>& loadFailure() const { return m_loadFailure; }
    bool canSave() const { return m_loaded && m_text != m_stored; }
    //! The editor holds text that differs from what was read: typed input not yet saved.
    bool hasUnsavedText() const { return m_text != m_stored; }

    void setEditing(bool editing);
    void save();

private:
    static QCoro::Task<void> runLoad(QPointer<AssistantTextPart> self);
    static QCoro::Task<void> runSave(QPointer<AssistantTextPart> self);
    void setShownText(const QString& text);
    void refresh();

    QPointer<RelayStore> m_store;
    QString m_part;
    QString m_text;
    QString m_stored;
    bool m_editing = false;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_saved = false;
    std::optional<QString> m_failure;
    std::optional<QString> m_loadFailure;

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
