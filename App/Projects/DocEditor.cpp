/*
 * Builds a dialog that shows one document as a preview or as editable text, and keeps its widgets
 * in step with a state object. Typing, the mode switch and the buttons call into m_state; its
 * change signal runs refresh(), which writes the state back to the widgets. The text is read on
 * the first show, not in the constructor. m_edited and m_previewed record what the two text
 * widgets were last given, so that refresh() touches them only when the text differs.
 */
#include "App/Projects/DocEditor.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/Panel.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ProjectDoc DocEditor::memoryDoc()
{
    return ProjectDoc{u"CLAUDE.md"_s, u"CLAUDE.md"_s, 0, 0, QString()};
}

DocEditor::DocEditor(RelayStore* store, Workspace* workspace, RelayProject project, ProjectDoc doc, QWidget* parent)
    : QDialog(parent), m_state(store, workspace, std::move(project), std::move(doc))
{
    setObjectName(u"docEditor"_s);
    setWindowTitle(isMemory() ? u"Память проекта"_s : m_state.doc().name);
    setWindowModality(Qt::WindowModal);
    // Closing deletes the dialog, so whoever keeps a pointer to it needs one that clears itself,
    // as DocsList does with its QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(760, 600);
    resize(860, 720);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    buildHeader(layout);
    // For other documents the strip is not built and m_reviewButton stays null, which refresh()
    // checks for.
    if (isMemory())
        buildReviewStrip(layout);
    auto* path = new KitLabel(m_state.doc().rel, Theme::monospace(Theme::captionSize), KitLabel::Ink::tertiary);
    path->setObjectName(u"docPath"_s);
    layout->addWidget(path);
    buildBody(layout);
    if (isMemory())
        layout->addWidget(new KitLabel(u"Это CLAUDE.md проекта — то, что агент читает перед каждой работой: устройство, "
                                       u"договорённости, правила."_s,
                                       Theme::font(Theme::captionSize), KitLabel::Ink::secondary));
    buildFooter(layout);

    connect(&m_state, &SectionState::changed, this, &DocEditor::refresh);
    connect(&m_state, &DocEditorState::closeRequested, this, &QDialog::close);
    // Called by hand once, without waiting for a change signal: it picks the page, hides the
    // failure line if there is no failure and sets the buttons before the dialog shows.
    refresh();
}

void DocEditor::buildHeader(QVBoxLayout* layout)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new KitLabel(isMemory() ? u"Память проекта"_s : m_state.doc().name,
                                   Theme::font(Theme::bodySize, QFont::DemiBold)));
    header->addStretch();
    m_mode = new Segmented({{false, u"Просмотр"_s}, {true, u"Правка"_s}}, false);
    m_mode->setObjectName(u"docMode"_s);
    m_mode->setSelection(false);
    // The switch passes the wish to the state; refresh() sets the switch from the state's own
    // mode, so the state has the last word.
    connect(m_mode, &Segmented::selectionChanged, this, [this](const QVariant& v) { setEditing(v.toBool()); });
    header->addWidget(m_mode);
    auto* close = new ZuvexButton(ZuvexButton::Kind::bordered, u"Закрыть"_s);
    close->setObjectName(u"closeButton"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    header->addWidget(close);
    layout->addLayout(header);
}

void DocEditor::buildReviewStrip(QVBoxLayout* layout)
{
    auto* strip = new QHBoxLayout;
    strip->setSpacing(10);
    m_reviewButton = new ZuvexButton(ZuvexButton::Kind::bordered, u"Пересмотреть инструкции"_s);
    m_reviewButton->setObjectName(u"reviewButton"_s);
    connect(m_reviewButton, &QPushButton::clicked, this, &DocEditor::review);
    strip->addWidget(m_reviewButton, 0, Qt::AlignVCenter);
    strip->addWidget(new KitLabel(u"Агент пройдёт по всем инструкциям проекта — этой записи, вложенным CLAUDE.md, "
                                  u"описаниям агентов, команд и навыков, — разберёт, что устарело и чего не "
                                  u"хватает, и предложит правки."_s,
                                  Theme::font(Theme::captionSize), KitLabel::Ink::secondary),
                     1);
    layout->addLayout(strip);
}

// Three pages: the progress while loading, the editor and the preview.
void DocEditor::buildBody(QVBoxLayout* layout)
{
    m_body = new QStackedWidget;
    auto* busy = new QProgressBar;
    // An empty range makes the bar run without a percentage, as the length of the load is unknown.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    auto* busyPage = new QWidget;
    auto* busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_body->addWidget(busyPage);

    auto* editPanel = new Panel({});
    auto* editLayout = new QVBoxLayout(editPanel);
    editLayout->setContentsMargins(8, 8, 8, 8);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(u"docText"_s);
    m_editor->setFont(Theme::monospace(Theme::calloutSize));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setBackgroundVisible(false);
    m_editor->setAccessibleName(isMemory() ? u"Память проекта"_s : m_state.doc().name);
    editLayout->addWidget(m_editor);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // m_edited is updated before the state hears of the text. When a change signal then runs
        // refresh(), the two are equal and the editor is left alone; in the other order
        // setPlainText() could run while the user types and throw away the cursor position and the
        // undo history.
        m_edited = m_editor->toPlainText();
        m_state.setText(m_edited);
    });
    m_body->addWidget(editPanel);

    auto* previewPanel = new Panel({.fill = 0.5, .border = true});
    auto* previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(1, 1, 1, 1);
    m_preview = new MarkdownDocument(QString());
    m_preview->setObjectName(u"docPreview"_s);
    // Links of the navigator open only for http and https.
    m_preview->view()->setWebLinksOnly(true);
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->viewport()->setAutoFillBackground(false);
    previewLayout->addWidget(m_preview);
    m_body->addWidget(previewPanel);
    layout->addWidget(m_body, 1);
}

void DocEditor::buildFooter(QVBoxLayout* layout)
{
    m_failureLine = new KitLabel(QString(), Theme::font(Theme::captionSize));
    m_failureLine->setObjectName(u"docFailure"_s);
    m_failureLine->setStateInk(KitLabel::Ink::danger);
    layout->addWidget(m_failureLine);

    auto* bottom = new QHBoxLayout;
    m_saveButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Сохранить"_s);
    m_saveButton->setObjectName(u"saveButton"_s);
    connect(m_saveButton, &QPushButton::clicked, this, &DocEditor::save);
    bottom->addWidget(m_saveButton);
    m_dirtyNote = new KitLabel(u"есть несохранённые правки"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary);
    m_dirtyNote->setObjectName(u"dirtyNote"_s);
    bottom->addWidget(m_dirtyNote);
    bottom->addStretch();
    layout->addLayout(bottom);

    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] {
        // The shortcut does not pass through the button, so the button's disabled state would not
        // stop a save here; the condition is asked again.
        if (canSave())
            save();
    });
}

void DocEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for instance after being hidden; the flag keeps a
    // second show from starting another read over what has been typed.
    if (!m_started) {
        m_started = true;
        // The task is not awaited: a QCoro coroutine starts at once and runs on after its Task
        // handle is gone. What it brings reaches the widgets through the state's signals.
        QCoro::Task<void> task = m_state.load();
    }
}

void DocEditor::setEditing(bool editing)
{
    m_state.setEditing(editing);
}

void DocEditor::save()
{
    QCoro::Task<void> task = m_state.save();
}

void DocEditor::review()
{
    QCoro::Task<void> task = m_state.review();
}

void DocEditor::refresh()
{
    const DocEditorState& s = m_state;
    // The text that came from the console; what is typed is in the editor already.
    if (m_edited != s.text()) {
        m_edited = s.text();
        // Without the blocker, textChanged would send this text straight back to the state as if
        // it had been typed.
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(s.text());
    }
    // The preview follows the text whenever it shows.
    if (!s.editing() && m_previewed != s.text()) {
        // m_previewed starts unset, which differs from any text, so even an empty document is
        // handed over the first time. While editing, the preview is not updated; it catches up in
        // one step when the mode goes back.
        m_previewed = s.text();
        m_preview->view()->setText(s.text());
    }
    m_mode->setSelection(s.editing());
    // The indexes follow the order in which buildBody() added the pages. Loading wins over the
    // mode, so a load during editing shows the progress bar.
    m_body->setCurrentIndex(s.loading() ? 0 : s.editing() ? 1 : 2);
    m_failureLine->setText(s.failure().value_or(QString()));
    m_failureLine->setVisible(s.failure().has_value());
    m_saveButton->setEnabled(s.canSave());
    m_dirtyNote->setVisible(s.dirty());
    if (m_reviewButton) {
        m_reviewButton->setText(s.reviewing() ? u"Завожу разбор…"_s : u"Пересмотреть инструкции"_s);
        m_reviewButton->setEnabled(!s.reviewing());
    }
}

} // namespace zuvex
