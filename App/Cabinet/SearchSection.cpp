/*
 * Runs the chat search from a text field and lists its hits. Typing schedules a delayed search and
 * updates the view at once, while Return searches without the delay. SearchState holds the
 * answers, and sync() turns them, together with the text now in the field, into what is visible. A
 * hit's button passes it to the open action; openHitAsTab() supplies one that finds the hit's
 * project and opens the chat in the workspace.
 */
#include "App/Cabinet/SearchSection.h"

#include "App/Cabinet/GalleryLogic.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/Panel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

// Members are initialised in the order the class declares them, so m_list must stay declared
// before m_rows, whose layout is installed on it. The widgets made here have no parent until they
// are added to the body below.
SearchSection::SearchSection(RelayStore* store, OpenAction onOpen, Clock* clock, QWidget* parent)
    : QWidget(parent), m_state(new SearchState(store, this)), m_onOpen(std::move(onOpen)), m_debounce(0.4, clock),
      m_field(new QLineEdit),
      m_spinner(new BusySpinner),
      m_failureText(new KitLabel(QString(), Theme::font(Theme::calloutSize))),
      m_nothing(new KitLabel(u"Ничего не нашлось."_s, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary)),
      m_openFailureText(new KitLabel(QString(), Theme::font(Theme::calloutSize))),
      m_list(new QWidget), m_rows(new QVBoxLayout(m_list))
{
    setObjectName(u"searchSection"_s);
    m_field->setObjectName(u"searchField"_s);
    m_field->setPlaceholderText(u"что искать"_s);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setFont(Theme::font(Theme::bodySize));
    m_field->setAccessibleName(u"Поиск по разговорам"_s);
    // Plain style: the field draws no box of its own on the panel.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    m_spinner->setObjectName(u"searchSpinner"_s);
    m_failureText->setObjectName(u"searchFailure"_s);
    m_nothing->setObjectName(u"searchNothing"_s);
    m_openFailureText->setObjectName(u"searchOpenFailure"_s);
    m_list->setObjectName(u"searchHits"_s);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(14);

    auto* panel = new Panel({.inset = false});
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    panelLayout->addWidget(m_field);

    auto* body = new SectionBody(this);
    body->addWidget(new SectionLead(u"Ищет по текстам всех разговоров во всех проектах."_s));
    // This is the order on screen, with the open failure just above the hits. The casts give the
    // braced list a single element type, which the loop needs.
    for (QWidget* piece : {static_cast<QWidget*>(panel), static_cast<QWidget*>(m_spinner),
                           static_cast<QWidget*>(m_failureText), static_cast<QWidget*>(m_nothing),
                           static_cast<QWidget*>(m_openFailureText), m_list})
        body->addWidget(piece);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    connect(m_field, &QLineEdit::textChanged, this, [this] {
        QPointer<SearchSection> self(this);
        // The callback holds a QPointer, so it does nothing if the section is gone when it runs.
        // The text isn't captured: search() reads the field at that time and so gets the latest
        // typing.
        m_debounce.schedule([self] {
            if (self) {
                auto task = self->search();
                Q_UNUSED(task);
            }
        });
        // "Ничего не нашлось." follows the typed text at once.
        sync();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        auto task = search();
        Q_UNUSED(task);
    });
    // Answers, failures and open results all reach the screen this way; the search and open
    // handlers never touch the widgets themselves.
    connect(m_state, &SectionState::changed, this, &SearchSection::sync);
    sync();
}

QCoro::Task<void> SearchSection::search()
{
    return m_state->search(m_field->text());
}

// Called both for typing and for changes of the state, since what should be shown depends on the
// two together.
void SearchSection::sync()
{
    using Shown = SearchState::Shown;
    const Shown shown = m_state->shown(m_field->text());
    m_spinner->setVisible(shown == Shown::spinner);
    showFailure(m_failureText, shown == Shown::failure ? m_state->failure() : std::nullopt);
    m_nothing->setVisible(shown == Shown::nothingFound);
    // Shown whatever the search's own state is, because it concerns opening a chat, not searching.
    showFailure(m_openFailureText, m_state->openFailure());
    const bool listed = shown == Shown::hits && !m_state->hits().isEmpty();
    m_list->setVisible(listed);
    // Rows are made anew only for other hits, not on every keystroke.
    if (m_shownHits == m_state->hits())
        return;
    // Remembered before the rows are built, so the next call with equal hits stops at the
    // comparison above. The loop runs over this copy, not over the state's list.
    m_shownHits = m_state->hits();
    clearRows(m_rows);
    for (const SearchHit& hit : m_shownHits) {
        auto* open = new SymbolButton(symbolGlyph(u"arrow.up.right.square"), u"Открыть разговор"_s);
        open->setObjectName(u"searchOpen"_s);
        // The hit is captured by value, so the button keeps its own even after the state has moved
        // on to other results.
        connect(open, &QAbstractButton::clicked, this, [this, hit] {
            // The open action is optional and empty by default; without one the button does
            // nothing.
            if (!m_onOpen)
                return;
            auto task = m_state->open(m_onOpen, hit);
            Q_UNUSED(task);
        });
        auto* row = new RowItem(std::nullopt, searchHitTitle(hit), hit.snippet, hit.project, {},
                                symbolGlyph(u"chevron.right"), open);
        row->setObjectName(u"searchRow"_s);
        m_rows->addWidget(row);
    }
}

namespace {

// The parameters are taken by value because a coroutine keeps its own copies of them while
// suspended; references could outlive what they refer to.
QCoro::Task<ChatOpening> openHit(QPointer<Workspace> workspace, QPointer<RelayStore> store, SearchHit hit)
{
    if (!workspace || !store)
        co_return ChatOpening{};
    // Ids are searched through the whole list before names. If the hit says "shop", a project with
    // the id "shop" wins over an earlier one that is merely named "shop".
    std::optional<RelayProject> project;
    for (const RelayProject& p : store->projects())
        if (p.id == hit.project)
            project = p;
    for (const RelayProject& p : store->projects())
        if (!project && p.name == hit.project)
            project = p;
    // A project the store doesn't list still gets its chat opened, with the hit's text standing
    // for both the id and the name.
    if (!project) {
        project = RelayProject{};
        project->id = hit.project;
        project->name = hit.project;
    }
    auto task = workspace->openChat(ChatSummary{hit.chat, hit.title}, *project);
    co_await task;
    // The workspace may have been destroyed during the wait, so its pointer is tested again before
    // it is read; an empty ChatOpening is returned then.
    co_return workspace ? ChatOpening::of(*workspace, hit.chat) : ChatOpening{};
}

} // namespace

// The action may be kept longer than the window or the store, so it holds guarded pointers, which
// openHit() tests. The lambda is an ordinary function that passes copies on: were it a coroutine
// itself, its captures would vanish with the lambda object while it was suspended.
SearchSection::OpenAction openHitAsTab(Workspace* workspace, RelayStore* store)
{
    return [workspace = QPointer<Workspace>(workspace), store = QPointer<RelayStore>(store)](SearchHit hit) {
        return openHit(workspace, store, std::move(hit));
    };
}

} // namespace zuvex
