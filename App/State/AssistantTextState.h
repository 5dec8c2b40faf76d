#pragma once

#include "App/State/SectionState.h"

#include <QString>

#include <optional>

namespace zuvex {

//! One of the assistant's two texts ("memory" or "rules"): read from the console, edited, and
//! saved whole. Saving is possible only after the text was read, so a failed read can never be
//! saved over the real text.
class AssistantTextState final : public SectionState
{
    Q_OBJECT

public:
    //! What shows in the text's place.
    enum class Shown { spinner, editor, view, empty };

    AssistantTextState(RelayStore* store, QString part, QObject* parent = nullptr);

    const QString& part() const { return m_part; }
    //! The text as the editor holds it.
    const QString& text() const { return m_text; }
    void setText(QString text);
    //! The text as last read or saved.
    const QString& stored() const { return m_stored; }
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    //! Until the first read ends, and while a read runs.
    bool loading() const { return m_read.pending(); }
    //! The last read succeeded (or there is no console to read from).
    bool loaded() const { return m_loaded; }
    bool saved() const { return m_saved; }
    const std::optional<QString>& failure() const { return m_saving.failure(); }
    //! Why nothing can be saved after a failed read; it stays until a read succeeds.
    std::optional<QString> loadFailure() const;
    //! The save's failure, else the read's, for the line beside the button.
    std::optional<QString> problem() const;
    bool canSave() const { return m_loaded && m_text != m_stored; }
    //! The editor holds text that differs from what was read: typed input not yet saved.
    bool hasUnsavedText() const { return m_text != m_stored; }
    Shown shown() const;

    QCoro::Task<void> load();
    //! Sends the whole text as it stands now; does nothing while it cannot be saved.
    QCoro::Task<void> save();

private:
    //! What a read leaves: the text shown and stored, and whether it may be saved over.
    void answered(const QString& text, bool loaded);

    QString m_part;
    SectionCall m_read;
    SectionCall m_saving;
    QString m_text;
    QString m_stored;
    bool m_editing = false;
    bool m_loaded = false;
    bool m_saved = false;
};

} // namespace zuvex
