/*
 * Stacks the parts of a chat screen in one vertical layout and shows or hides them as the chat
 * changes. Signals from the feed, the workspace and the relay store lead to updatePieces, which
 * recomputes the layout from current state instead of tracking single changes, and to
 * updatePlaceholder for the feed's placeholder text. The unsent text lives here and not in the
 * composer, because the composer is deleted when the screen becomes inactive and a new one is
 * filled from m_draft.
 */
#include "App/Session/ChatView.h"

#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/FeedView.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "App/Session/AgentsSheet.h"
#include "App/Session/ChatFeed.h"
#include "App/Session/Composer.h"
#include "App/Session/DealCard.h"
#include "App/Session/PermissionPanel.h"
#include "App/Session/QuestionPanel.h"
#include "App/Session/SessionFeedModel.h"
#include "App/Session/WorkingLine.h"
#include "App/State/Drafts.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ChatView::ChatView(Workspace* workspace, Workspace::Tab tab, bool active, Preferences* preferences, Clock* clock,
                   QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_tab(std::move(tab)), m_preferences(preferences), m_active(active),
      m_saveDraft(0.5, clock), m_layout(new QVBoxLayout(this))
{
    setObjectName(u"chatView"_s);
    // The panels stand on the feed's own background.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    SessionController* controller = m_tab.controller.get();
    SessionFeed* feed = controller->feed();

    // Each slot is appended to the layout as it is made, so the order of these calls is the order
    // on screen.
    m_taskSlot = makeSlot("taskCardSlot");
    m_feed = new ChatFeed(feed, preferences, std::nullopt, this, clock);
    m_feed->model()->setWindow(SessionFeedModel::pageSize);
    m_feed->model()->followStream(controller);
    // The stretch of 1 gives the feed the height the other pieces leave over.
    m_layout->addWidget(m_feed, 1);
    m_questionSlot = makeSlot("questionPanelSlot");
    m_permissions = new PermissionPanel(controller, this);
    m_layout->addWidget(m_permissions);
    // While the console cannot be reached the screen says so, in the connection badge's words.
    m_connectionLine = new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::secondary, this);
    m_connectionLine->setObjectName(u"connectionLost"_s);
    m_connectionLine->setContentsMargins(20, 4, 20, 0);
    m_connectionLine->hide();
    m_layout->addWidget(m_connectionLine);
    m_workingSlot = makeSlot("workingLineSlot");
    m_composerSlot = makeSlot("composerSlot");

    // The screen's own pieces; each follows the chat or the workspace by itself, and the screen
    // shows it when it applies.
    auto* question = new QuestionPanel(controller);
    // spaceChanged reports later changes only, so the panel is given the current height first. The
    // panel is the connection's context, so the link ends when the panel is replaced.
    question->setSpace(height());
    connect(this, &ChatView::spaceChanged, question, [question](int space) { question->setSpace(space); });
    auto* line = new WorkingLine(clock);
    line->follow(controller);
    // These setters end in updatePieces, which touches the slots, the permission panel and the
    // connection line, so all of those must exist by now.
    setTaskCard(new DealCard(workspace));
    setQuestionPanel(question);
    setWorkingLine(line);

    connect(m_feed, &ChatFeed::openAgent, this, [this](const QString& id) { openAgents({id}); });
    connect(feed, &SessionFeed::pendingQuestionChanged, this, &ChatView::updatePieces);
    connect(feed, &SessionFeed::pendingPermissionsChanged, this, &ChatView::updatePieces);
    connect(feed, &SessionFeed::stateChanged, this, &ChatView::updatePieces);
    connect(controller, &SessionController::loadedChanged, this, &ChatView::updatePlaceholder);
    if (workspace) {
        connect(workspace, &Workspace::taskChanged, this, &ChatView::updatePieces);
        // The placeholder names the project as the workspace knows it now.
        connect(workspace, &Workspace::tabsChanged, this, &ChatView::updatePlaceholder);
        if (RelayStore* store = workspace->store()) {
            connect(store, &RelayStore::projectsChanged, this, &ChatView::updatePlaceholder);
            connect(store, &RelayStore::connectionChanged, this, &ChatView::updatePieces);
        }
    }

    // Read at once, not at the first show: a screen that closes unseen must not store an empty
    // text over the chat's draft.
    if (preferences)
        m_draft = loadDraft(*preferences, m_tab.id).value_or(QString());
    m_feed->setActive(m_active);
    if (m_active)
        makeComposer();
    updatePlaceholder();
    updatePieces();
}

ChatView::~ChatView()
{
    // Before the members go: neither may reach back into a screen being destroyed.
    delete m_composer.data();
    if (m_sheet)
        m_sheet->disconnect(this);
    // The draft is written directly below, so text typed within the last half second is kept
    // without waiting for the timer.
    m_saveDraft.cancel();
    if (m_preferences)
        saveDraft(*m_preferences, m_draft, m_tab.id);
}

QWidget* ChatView::makeSlot(const char* name)
{
    auto* slot = new QWidget(this);
    slot->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Slots start hidden, so one without a piece takes no room.
    slot->hide();
    m_layout->addWidget(slot);
    return slot;
}

void ChatView::place(QWidget* slot, QPointer<QWidget>& piece, QWidget* widget)
{
    // Setting the same widget again must stop here, or the delete below would destroy the widget
    // about to be placed.
    if (piece == widget)
        return;
    delete piece.data();
    piece = widget;
    // Adding it to the layout makes the slot its parent and owner. A null widget leaves the slot
    // empty, and updatePieces then keeps it hidden.
    if (widget)
        slot->layout()->addWidget(widget);
    updatePieces();
}

void ChatView::setTaskCard(QWidget* card)
{
    place(m_taskSlot, m_taskCard, card);
}

void ChatView::setQuestionPanel(QWidget* panel)
{
    place(m_questionSlot, m_questionPanel, panel);
}

void ChatView::setWorkingLine(QWidget* line)
{
    place(m_workingSlot, m_workingLine, line);
}

void ChatView::makeComposer()
{
    auto* composer = new Composer(m_tab, m_workspace ? m_workspace->store() : nullptr, m_workspace, m_preferences);
    composer->setSendSize(28);
    composer->setSendRadius(8);
    // The text is filled in before the signals are connected, so the filling is not taken for an
    // edit.
    composer->setDraft(m_draft);
    connect(composer, &Composer::draftChanged, this, &ChatView::setDraft);
    // The two connections form a loop, which setDraft ends by returning when the text is
    // unchanged.
    connect(this, &ChatView::draftChanged, composer, &Composer::setDraft);
    connect(composer, &Composer::sendAttempted, this, &ChatView::followEnd);
    connect(composer, &Composer::agentsRequested, this, [this] { openAgents({}); });
    m_composer = composer;
    m_composerSlot->layout()->addWidget(composer);
}

ChatLayout ChatView::pieces() const
{
    const SessionController& controller = *m_tab.controller;
    // These values fill ChatLayout::State by position; they are all bools, so a changed field
    // order would compile and mix up the pieces.
    return ChatLayout::of({m_active, controller.pendingQuestion().has_value(),
                           !controller.pendingPermissions().isEmpty(), controller.isWorking(),
                           m_workspace && ChatLayout::taskListsChat(m_workspace->task(), m_tab.id)});
}

void ChatView::updatePieces()
{
    const ChatLayout layout = pieces();
    // A slot needs both the state that calls for it and a piece to show, as a setter may have been
    // given null.
    m_taskSlot->setVisible(layout.taskCard && m_taskCard);
    m_questionSlot->setVisible(layout.questionPanel && m_questionPanel);
    m_permissions->setVisible(layout.permissionPanel);
    m_workingSlot->setVisible(layout.workingLine && m_workingLine);
    m_composerSlot->setVisible(layout.composer);
    const RelayStore* store = m_workspace ? m_workspace->store() : nullptr;
    const bool lost = store && store->connection().kind() == ConnectionState::Case::offline;
    m_connectionLine->setText(lost ? store->connection().offlineText() : QString());
    m_connectionLine->setStateInk(lost ? std::optional(KitLabel::Ink::danger) : std::nullopt);
    m_connectionLine->setVisible(lost);
    // setWorkingLine accepts any widget, so only a real WorkingLine is told that the connection is
    // lost.
    if (auto* line = qobject_cast<WorkingLine*>(m_workingLine.data()))
        line->setHeld(lost);
}

void ChatView::updatePlaceholder()
{
    // Without a workspace the tab's own name is used, or its project id when the name is empty.
    QString project = m_tab.projectName.isEmpty() ? m_tab.projectId : m_tab.projectName;
    if (m_workspace) {
        const Workspace::Tab* current = m_workspace->tab(m_tab.id);
        // The workspace's current entry for the tab is preferred over the copy taken at
        // construction, which serves once the workspace no longer lists the tab.
        project = m_workspace->projectName(current ? *current : m_tab);
    }
    m_feed->model()->setPlaceholder(SessionFeedModel::Placeholder{m_tab.controller->loaded(), project});
}

void ChatView::setActive(bool active)
{
    // Repeated calls must stop here: a second activation would add another composer to the slot.
    if (m_active == active)
        return;
    m_active = active;
    m_feed->setActive(active);
    // A composer shown again starts afresh: an empty tray, no confirmation open.
    if (active)
        makeComposer();
    else
        delete m_composer.data();
    updatePieces();
    if (!active)
        return;
    // A tab that comes to the front shows its newest rows, unless the user had scrolled away.
    if (following())
        m_feed->jump();
    focusInput();
}

void ChatView::setDraft(const QString& text)
{
    if (m_draft == text)
        return;
    // The member is set before the signal, so a composer that echoes the same text back meets the
    // equality check above.
    m_draft = text;
    Q_EMIT draftChanged(m_draft);
    // The text is captured by value, and preferences are checked when the save runs because they
    // may be gone by then.
    m_saveDraft.schedule([this, text] {
        if (m_preferences)
            saveDraft(*m_preferences, text, m_tab.id);
    });
}

bool ChatView::following() const
{
    return m_feed->view()->following();
}

int ChatView::jumps() const
{
    return m_feed->view()->jumps();
}

void ChatView::followEnd()
{
    m_feed->jump();
}

void ChatView::openAgents(QStringList path)
{
    m_agentsRoute = AgentsRoute::make(std::move(path));
    AgentsSheet* sheet = AgentsSheet::present(m_sheet, m_tab.controller.get(), *m_agentsRoute, m_preferences, this);
    // Closing the sheet clears the route it was opened for, not a newer one.
    connect(sheet, &QDialog::finished, this, [this, id = m_agentsRoute->id] {
        // If route 1 is replaced by route 2 before its sheet finishes, the captured id 1 does not
        // match and route 2 stays.
        if (m_agentsRoute && m_agentsRoute->id == id) {
            m_agentsRoute.reset();
            Q_EMIT agentsRouteChanged();
        }
    });
    Q_EMIT agentsRouteChanged();
}

void ChatView::closeAgents()
{
    // Rejecting the dialog emits finished, and the handler connected in openAgents clears the
    // route.
    if (m_sheet)
        m_sheet->reject();
}

void ChatView::focusInput()
{
    if (m_composer)
        m_composer->focusField();
}

void ChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show takes the focus here; later activations do it through setActive.
    if (m_shown)
        return;
    m_shown = true;
    if (m_active)
        focusInput();
}

void ChatView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Going from 800 by 600 to 900 by 600 emits nothing; going on to 900 by 500 emits 500.
    if (event->size().height() != event->oldSize().height())
        Q_EMIT spaceChanged(height());
}

} // namespace zuvex
