#include "App/Cabinet/AssistantTextPart.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Cabinet/StatePages.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/Panel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

enum Page { busyPage, editorPage, viewPage, emptyPage };

} // namespace

AssistantTextPart::AssistantTextPart(RelayStore* store, QString part, QString hint, QWidget* parent)
    : QWidget(parent), m_state(new AssistantTextState(store, std::move(part), this))
{
    setObjectName(u"assistantText"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    layout->addWidget(body);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(new SectionLead(hint), 1, Qt::AlignTop);
    headerRow->addSpacing(8);
    m_mode = new Segmented({{false, u"Просмотр"_s}, {true, u"Правка"_s}}, false);
    m_mode->setObjectName(u"textMode"_s);
    connect(m_mode, &Segmented::selectionChanged, this, [this](const QVariant& v) { m_state->setEditing(v.toBool()); });
    headerRow->addWidget(m_mode, 0, Qt::AlignTop);
    body->addWidget(header);

    m_body = new QStackedWidget;
    auto* busyHolder = new QWidget;
    auto* busyLayout = new QHBoxLayout(busyHolder);
    busyLayout->setContentsMargins(0, 8, 0, 8);
    busyLayout->addWidget(new BusySpinner, 0, Qt::AlignLeft);
    m_body->addWidget(busyHolder);

    // The editor on the full faint fill, the rendered text on half of it.
    auto* editPanel = new Panel({.fill = 1, .border = true});
    auto* editLayout = new QVBoxLayout(editPanel);
    editLayout->setContentsMargins(8, 8, 8, 8);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(u"textEditor"_s);
    m_editor->setFont(Theme::monospace(Theme::calloutSize));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setMinimumHeight(320);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_editorText = m_editor->toPlainText();
        m_state->setText(m_editorText);
    });
    editLayout->addWidget(m_editor);
    m_body->addWidget(editPanel);

    auto* viewPanel = new Panel({.fill = 0.5, .border = true});
    auto* viewLayout = new QVBoxLayout(viewPanel);
    viewLayout->setContentsMargins(16, 16, 16, 16);
    m_view = new MarkdownView(QString(), 14.5, true);
    m_view->setObjectName(u"textView"_s);
    viewLayout->addWidget(m_view);
    m_body->addWidget(viewPanel);

    m_emptyLine = new KitLabel(u"Пока пусто. Нажмите «Правка» и запишите — помощница прочитает это перед работой."_s,
                               Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_emptyLine->setObjectName(u"emptyText"_s);
    m_emptyLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_body->addWidget(m_emptyLine);
    body->addWidget(m_body);

    m_saveBar = new QWidget;
    auto* bar = new QHBoxLayout(m_saveBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_saveButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Сохранить"_s);
    m_saveButton->setObjectName(u"saveButton"_s);
    connect(m_saveButton, &QPushButton::clicked, this, &AssistantTextPart::save);
    bar->addWidget(m_saveButton);
    m_savedNote = new KitLabel(u"Сохранено"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary);
    m_savedNote->setObjectName(u"savedNote"_s);
    bar->addWidget(m_savedNote);
    m_failureNote = new KitLabel(QString(), Theme::font(Theme::captionSize));
    m_failureNote->setObjectName(u"failureNote"_s);
    bar->addWidget(m_failureNote, 1);
    bar->addStretch();
    body->addWidget(m_saveBar);
    connect(m_state, &SectionState::changed, this, &AssistantTextPart::refresh);
    refresh();
    onFirstShow(this, [this] {
        QCoro::Task<void> task = m_state->load();
        Q_UNUSED(task);
    });
}

void AssistantTextPart::refresh()
{
    using Shown = AssistantTextState::Shown;
    const QString& text = m_state->text();
    // The editor writes the text as it is typed; a read puts the console's text in the editor.
    if (text != m_editorText) {
        m_editorText = text;
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(text);
    }
    m_mode->setSelection(m_state->editing());
    const Shown shown = m_state->shown();
    const int page = shown == Shown::spinner ? busyPage
        : shown == Shown::editor             ? editorPage
        : shown == Shown::view               ? viewPage
                                             : emptyPage;
    if (page == viewPage && m_view->text() != text)
        m_view->setText(text);
    showStatePage(m_body, page);
    m_saveBar->setVisible(!m_state->loading());
    m_saveButton->setEnabled(m_state->canSave());
    m_savedNote->setVisible(m_state->saved());
    // A failed read stays on the bar until a read succeeds: it is why nothing can be saved.
    const std::optional<QString> problem = m_state->problem();
    m_failureNote->setText(problem.value_or(QString()));
    m_failureNote->setStateInk(KitLabel::Ink::danger);
    m_failureNote->setVisible(problem.has_value());
}

void AssistantTextPart::save()
{
    QCoro::Task<void> task = m_state->save();
    Q_UNUSED(task);
}

} // namespace zuvex
