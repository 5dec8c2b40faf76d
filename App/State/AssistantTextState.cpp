/*
 * Keeps one text in two copies, m_text as edited and m_stored as last read or saved; a difference
 * between them is what there is to save. load() brings every outcome it handles to answered(),
 * which sets both copies and the m_loaded flag that canSave() needs. save() moves m_stored forward
 * only once the text was sent.
 */
#include "App/State/AssistantTextState.h"

#include "ZuvexCore/Cabinet/AssistantAPI.h"
#include "ZuvexCore/Support/UnicodeText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

AssistantTextState::AssistantTextState(RelayStore* store, QString part, QObject* parent)
    : SectionState(store, parent), m_part(std::move(part))
{
}

// An equal text emits nothing, so a view that writes its text back on changed() does not start a
// loop.
void AssistantTextState::setText(QString text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    Q_EMIT changed();
}

void AssistantTextState::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    Q_EMIT changed();
}

std::optional<QString> AssistantTextState::loadFailure() const
{
    if (!m_read.failure())
        return std::nullopt;
    return u"Текст не загрузился: "_s + unicode::sentence(*m_read.failure())
        + u" Сохранение отключено, чтобы не затереть настоящий текст."_s;
}

std::optional<QString> AssistantTextState::problem() const
{
    return failure() ? failure() : loadFailure();
}

AssistantTextState::Shown AssistantTextState::shown() const
{
    // Tested first, so a running read hides even an open editor.
    if (loading())
        return Shown::spinner;
    if (m_editing)
        return Shown::editor;
    return m_text.isEmpty() ? Shown::empty : Shown::view;
}

// Replaces m_text as well, so unsaved typing does not outlast a read. After a failed one both
// copies are empty and the editor is closed.
void AssistantTextState::answered(const QString& text, bool loaded)
{
    m_text = text;
    m_stored = text;
    m_loaded = loaded;
    // Nothing written yet: the editor at once.
    m_editing = text.isEmpty() && loaded;
}

QCoro::Task<void> AssistantTextState::load()
{
    auto read = tryRun<QString>(
        m_read, [part = m_part](RelayAPI& api) { return AssistantAPI::assistantText(api, part); },
        [this](QString text) { answered(text, true); }, [this](QString) { answered(QString(), false); },
        [this] { answered(QString(), true); });
    co_await read;
}

QCoro::Task<void> AssistantTextState::save()
{
    if (!canSave())
        co_return;
    m_saved = false;
    // What is typed while the save is on its way is not taken for saved.
    const QString text = m_text;
    // Without a console nothing is sent, and nothing reads as saved.
    auto sent = trySend(
        m_saving, [part = m_part, text](RelayAPI& api) { return AssistantAPI::saveAssistantText(api, part, text); },
        [this, text] {
            // Takes the text that was sent, not m_text: if "abc" was sent and "abcd" stands in the
            // editor by now, the two still differ and canSave() stays true.
            m_stored = text;
            m_saved = true;
        },
        nullptr, [] {});
    co_await sent;
}

} // namespace zuvex
