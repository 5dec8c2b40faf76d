/*
 * Shows a project's documents as clickable rows, or a page of its own for a load in progress, a
 * failure or an empty list. The state object is asked to load whenever the widget is shown and
 * signals its changes; refresh() then rebuilds the rows and picks the page. A click on a row opens
 * a DocEditor over the list, one at a time.
 */
#include "App/Projects/DocsList.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/SizeDateText.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Projects/DocEditor.h"
#include "App/Projects/NavCard.h"
#include "App/State/Workspace.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! An empty-state panel: a symbol, a title and a description, centred.
QWidget* emptyState(const QString& glyph, const QString& title, KitLabel* description)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch();
    auto* symbol = new KitLabel(glyph, symbolFont(28), KitLabel::Ink::tertiary);
    symbol->setAlignment(Qt::AlignHCenter);
    layout->addWidget(symbol);
    auto* heading = new KitLabel(title, Theme::font(Theme::bodySize, QFont::DemiBold));
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    // The caller makes this label, so it can keep a pointer and change the text later, as the
    // failure page needs; the layout hands ownership to the panel.
    description->setAlignment(Qt::AlignHCenter);
    layout->addWidget(description);
    layout->addStretch();
    return panel;
}

} // namespace

QString DocsList::pathLine(const ProjectDoc& doc, const QDateTime& now)
{
    return doc.rel + u" · "_s + shortDateText(doc.updatedAt, now);
}

DocsList::DocsList(RelayStore* store, Workspace* workspace, RelayProject project, QWidget* parent)
    : QWidget(parent), m_state(store, std::move(project)), m_workspace(workspace)
{
    setObjectName(u"docsList"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pages are added in the order that refresh() counts on: 0 busy, 1 failure, 2 rows, 3 no
    // documents. A page put in between would shift the indexes there.
    m_states = new QStackedWidget;
    layout->addWidget(m_states);

    auto* busyPage = new QWidget;
    auto* busyLayout = new QVBoxLayout(busyPage);
    auto* busy = new QProgressBar;
    busy->setObjectName(u"docsBusy"_s);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(80);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_states->addWidget(busyPage);

    m_failureText = new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_failureText->setObjectName(u"docsFailure"_s);
    m_states->addWidget(emptyState(symbolGlyph(u"exclamationmark.triangle"), u"Записи не прочитались"_s,
                                   m_failureText));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    m_rows = new QVBoxLayout(column);
    m_rows->setContentsMargins(12, 8, 12, 8);
    m_rows->setSpacing(2);
    m_rows->addStretch();
    scroll->setWidget(column);
    m_states->addWidget(scroll);

    m_states->addWidget(emptyState(symbolGlyph(u"doc.text"), u"Записей нет"_s,
                                   new KitLabel(u"Память проекта появится, как только вы её напишете."_s,
                                                Theme::font(Theme::calloutSize), KitLabel::Ink::secondary)));
    connect(&m_state, &SectionState::changed, this, &DocsList::refresh);
    refresh();
}

void DocsList::setProject(RelayProject project)
{
    m_state.setProject(std::move(project));
}

void DocsList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at each show, not just the first, so coming back to the list asks the state to load
    // again. The task handle is dropped while the coroutine runs on.
    QCoro::Task<void> task = m_state.load();
}

void DocsList::refresh()
{
    // The rows are rebuilt from nothing on every change, so no row has to be matched to its
    // document; the stretch goes in last to keep them at the top.
    clearRows(m_rows);
    for (const ProjectDoc& doc : m_state.docs()) {
        auto* row = new NavCard;
        row->setObjectName(u"docRow"_s);
        row->setLook(NavCard::Look::plain);
        row->setAccessibleName(doc.isMemory() ? u"Память проекта"_s : doc.name);
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(4, 3, 4, 3);
        lines->setSpacing(3);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        auto* symbol = new KitLabel(doc.isMemory() ? symbolGlyph(u"brain") : symbolGlyph(u"doc.text"), symbolFont(14),
                                    doc.isMemory() ? KitLabel::Ink::accentInk : KitLabel::Ink::secondary);
        top->addWidget(symbol);
        auto* title = new KitLabel(doc.isMemory() ? u"Память проекта"_s : doc.name,
                                   Theme::font(Theme::calloutSize, doc.isMemory() ? QFont::DemiBold : QFont::Normal));
        title->setObjectName(u"docTitle"_s);
        title->setMaxLines(1);
        top->addWidget(title, 1);
        lines->addLayout(top);
        if (!doc.title.isEmpty()) {
            auto* subtitle = new KitLabel(doc.title, Theme::font(Theme::captionSize), KitLabel::Ink::secondary);
            subtitle->setObjectName(u"docSubtitle"_s);
            subtitle->setMaxLines(1);
            lines->addWidget(subtitle);
        }
        auto* path = new KitLabel(pathLine(doc), Theme::font(Theme::caption2Size), KitLabel::Ink::tertiary);
        path->setObjectName(u"docPathLine"_s);
        path->setMaxLines(1);
        lines->addWidget(path);
        // The document is captured by value: a reference into docs() could dangle once a later
        // load replaces the list.
        connect(row, &NavCard::clicked, this, [this, doc] { open(doc); });
        m_rows->addWidget(row);
    }
    m_rows->addStretch();
    // Page 3 stands when nothing else applies. The order of the tests matters: loading hides a
    // failure, and a failure hides any rows the state still holds.
    int page = 3;
    if (m_state.loading())
        page = 0;
    else if (m_state.failure())
        page = 1;
    else if (!m_state.docs().isEmpty())
        page = 2;
    m_failureText->setText(m_state.failure().value_or(QString()));
    m_states->setCurrentIndex(page);
}

DocEditor* DocsList::opened() const
{
    return m_opened;
}

void DocsList::open(const ProjectDoc& doc)
{
    // m_opened is a QPointer and the editor deletes itself on closing, so it turns null without
    // help and the next click gets through. Until then a second click is ignored.
    if (m_opened)
        return;
    // Nothing is reloaded when the editor closes.
    m_opened = new DocEditor(m_state.store(), m_workspace, m_state.project(), doc, this);
    // QDialog::open() shows the editor window-modal and returns at once, without the nested event
    // loop that exec() would run.
    m_opened->open();
}

} // namespace zuvex
