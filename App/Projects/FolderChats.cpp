/*
 * Draws one folder of a project as a scrolling column of chat or task cards, and turns clicks,
 * menu choices and drags on them into calls on the workspace and on m_state. Workspace signals and
 * live chat states go through scheduleSync, a change of m_state goes straight to sync, and sync
 * redraws the page from the workspace's caches. Opening a chat or task and reloading run in static
 * coroutines that work on a Context of guarded pointers, since the page or the workspace may be
 * destroyed while they wait.
 */
#include "App/Projects/FolderChats.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/Note.h"
#include "App/Kit/Theme.h"
#include "App/Projects/ChatCard.h"
#include "App/Projects/FolderChatsLogic.h"
#include "App/State/ChatOpening.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

// The arguments are moved into members, so m_state is built from m_projectId and m_folderId, not
// from the emptied parameters. This relies on the class declaring m_state after them.
FolderChats::FolderChats(QString projectId, QString folderId, RelayStore* store, Workspace* workspace, QWidget* parent)
    : QScrollArea(parent)
    , m_projectId(std::move(projectId))
    , m_folderId(std::move(folderId))
    , m_workspace(workspace)
    , m_state(m_projectId, m_folderId, store, workspace)
    , m_reorder(new ReorderState(this))
{
    setObjectName(u"folderChats"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its rows take the focus; the page itself is no stop of its own, which would show nothing.
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_title = new KitLabel(QString(), Theme::font(15, QFont::DemiBold));
    m_title->setObjectName(u"folderTitle"_s);
    m_title->setMaxLines(3);
    layout->addWidget(m_title);
    m_empty = new Note(isTasks() ? u"Задач нет. Скажите агенту в чате: «оформи незакрытое задачей» — он соберёт "
                                   u"контекст и положит её сюда."_s
                                 : u"Пусто. Перенесите сюда разговор через меню его карточки или заведите новый."_s);
    m_empty->setObjectName(u"emptyNote"_s);
    layout->addWidget(m_empty);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    layout->addLayout(m_cards);
    m_hint = new Note(u"Открытый разговор обведён — он уже стоит вкладкой. Меню карточки: архив, перенос, удаление."_s);
    m_hint->setObjectName(u"openHint"_s);
    layout->addWidget(m_hint);
    m_failureNote = new Note(QString());
    m_failureNote->setObjectName(u"folderFailure"_s);
    layout->addWidget(m_failureNote);
    layout->addStretch();
    // The column has its layout by now, as QScrollArea expects of a widget passed to setWidget;
    // from here the scroll area owns the column.
    setWidget(column);

    auto* refresh = new QShortcut(pageRefreshKey(), this);
    connect(refresh, &QShortcut::activated, this, &FolderChats::reload);
    connect(workspace, &Workspace::chatsChanged, this, &FolderChats::scheduleSync);
    connect(workspace, &Workspace::tasksChanged, this, &FolderChats::scheduleSync);
    connect(workspace, &Workspace::foldersChanged, this, &FolderChats::scheduleSync);
    connect(workspace, &Workspace::tabsChanged, this, &FolderChats::scheduleSync);
    connect(&m_state, &SectionState::changed, this, &FolderChats::sync);
    // The first draw comes last because sync writes to the title and the notes built above.
    sync();
}

bool FolderChats::isTasks() const
{
    return m_folderId == "tasks"_L1;
}

// The QPointers turn null when the workspace or the page is destroyed, and the ids are copies, so
// a coroutine holding a Context never needs `this`.
FolderChats::Context FolderChats::context()
{
    return {m_workspace, this, m_projectId, m_folderId};
}

// Joins a burst of signals into one redraw: if chatsChanged and tabsChanged arrive in the same
// event, the first queues the timer and the second returns. With `this` as the timer's context,
// nothing runs once the page is destroyed.
void FolderChats::scheduleSync()
{
    // After the current event: a drop's handler may be the one that changed the caches.
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before sync, so a signal raised during the redraw queues another pass instead of
        // being dropped.
        m_syncPending = false;
        sync();
    });
}

// Task cards are rebuilt on every pass, while chat cards are matched by chat id and reused, so a
// card keeps its connections and its Reorderable across redraws.
void FolderChats::sync()
{
    if (!m_workspace)
        return;
    const QList<ChatFolder> folders = m_workspace->folders().value(m_projectId);
    m_title->setText(FolderChatsLogic::pageTitle(m_folderId, folders));
    // Links to the feeds of open tabs are made afresh on each pass; if the old ones stayed, every
    // redraw would add a duplicate.
    for (const QMetaObject::Connection& link : std::as_const(m_stateLinks))
        disconnect(link);
    m_stateLinks.clear();
    bool empty = true;
    if (isTasks()) {
        clearRows(m_cards);
        // The list holds plain pointers to the cards just cleared from the layout, so it must be
        // emptied with it.
        m_taskCards.clear();
        for (const ProjectTask& task : m_workspace->tasks().value(m_projectId)) {
            auto* card = new TaskCard(task);
            connect(card, &NavCard::clicked, this, [this, task] { openTask(task); });
            connect(card, &NavCard::menuRequested, this, [this, card](const QPoint& at) { showTaskMenu(card, at); });
            m_cards->addWidget(card);
            m_taskCards.append(card);
        }
        empty = m_taskCards.isEmpty();
        m_hint->hide();
    } else {
        const QList<ChatSummary> chats = FolderChatsLogic::chatsOf(m_folderId, m_workspace->chats().value(m_projectId));
        QHash<QString, ChatCard*> kept;
        m_shownIds.clear();
        for (const ChatSummary& chat : chats) {
            // take() also removes the card from m_chatCards, so what remains after the loop are
            // the cards whose chats left the folder. With cards A, B, C and chats C, A, D, the
            // cards C and A are reused, D is created and B is left over.
            ChatCard* card = m_chatCards.take(chat.id);
            if (!card) {
                card = new ChatCard;
                const QString id = chat.id;
                // Reads the chat from the card at click time, because a reused card is given newer
                // data by later passes.
                connect(card, &NavCard::clicked, this, [this, card] { open(card->chat()); });
                connect(card, &NavCard::menuRequested, this, [this, card](const QPoint& at) { showChatMenu(card, at); });
                // Attached once, when the card is created: the id stays fixed for the card's life,
                // unlike the title and state renewed below.
                new Reorderable(u"chat"_s, id, m_reorder, true,
                                [this, id](const QString& dragged, bool after) { reorder(dragged, after, id); }, card);
            }
            const Workspace::Tab* tab = m_workspace->tab(chat.id);
            card->show(chat, FolderChatsLogic::cardFace(chat, tab));
            // The dot follows the live state of an open chat.
            if (tab && tab->controller)
                m_stateLinks.append(connect(tab->controller->feed(), &SessionFeed::stateChanged, this,
                                            &FolderChats::scheduleSync));
            kept.insert(chat.id, card);
            m_shownIds.append(chat.id);
        }
        // A card whose drag may still run is hidden now and deleted later.
        for (ChatCard* gone : std::as_const(m_chatCards)) {
            m_cards->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
        m_chatCards = kept;
        // Taking the cards out and adding them again in cache order is what moves a reused card to
        // its new place. removeWidget neither deletes nor hides a card, and does nothing for a new
        // one that is not in the layout yet.
        for (const QString& id : std::as_const(m_shownIds))
            m_cards->removeWidget(m_chatCards.value(id));
        for (const QString& id : std::as_const(m_shownIds)) {
            m_cards->addWidget(m_chatCards.value(id));
            // Qualified because the card's own show(chat, face) hides the inherited show().
            m_chatCards.value(id)->QWidget::show();
        }
        empty = chats.isEmpty();
        m_hint->setVisible(!empty);
    }
    m_empty->setVisible(empty);
    m_failureNote->setText(m_state.failure().value_or(QString()));
    m_failureNote->setTint(KitLabel::Ink::danger);
    m_failureNote->setVisible(m_state.failure().has_value());
}

QString FolderChats::title() const
{
    return m_title->text();
}

// Walks the layout, not m_chatCards, because a QHash has no order and the layout holds the cards
// as drawn.
QList<ChatCard*> FolderChats::chatCards() const
{
    QList<ChatCard*> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto* card = qobject_cast<ChatCard*>(m_cards->itemAt(i)->widget()))
            out.append(card);
    return out;
}

QList<TaskCard*> FolderChats::taskCards() const
{
    return m_taskCards;
}

QStringList FolderChats::notes() const
{
    QStringList out;
    // isVisibleTo ignores whether the page itself is on screen, so the answer is the same before
    // it is first shown.
    for (Note* n : {m_empty, m_hint})
        if (n->isVisibleTo(this))
            out << n->text();
    return out;
}

QString FolderChats::failureText() const
{
    return m_failureNote->isVisibleTo(this) ? m_failureNote->text() : QString();
}

void FolderChats::showChatMenu(ChatCard* card, const QPoint& at)
{
    // The actions hold copies of the chat, so they still work if a redraw deletes the card while
    // the menu is open.
    const ChatSummary chat = card->chat();
    auto* menu = new QMenu(this);
    menu->setObjectName(u"chatMenu"_s);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"Переименовать…"_s, this, [this, chat] { startRename(chat); });
    const FolderChatsLogic::ArchiveItem archive = FolderChatsLogic::archiveItem(chat);
    menu->addAction(archive.text, this, [this, chat, folder = archive.folder] { move(chat, folder); });
    QMenu* targets = menu->addMenu(u"Перенести в папку"_s);
    if (m_workspace)
        for (const ChatFolder& f : FolderChatsLogic::moveTargets(chat, m_workspace->folders().value(m_projectId)))
            targets->addAction(f.name, this, [this, chat, id = f.id] { move(chat, id); });
    menu->addSeparator();
    menu->addAction(u"Удалить разговор"_s, this, [this, chat] { remove(chat); });
    menu->popup(card->mapToGlobal(at));
}

void FolderChats::showTaskMenu(TaskCard* card, const QPoint& at)
{
    const ProjectTask task = card->task();
    auto* menu = new QMenu(this);
    menu->setObjectName(u"taskMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"Отметить сделанной"_s, this, [this, task] { markDone(task); });
    menu->popup(card->mapToGlobal(at));
}

// The coroutine starts right away and runs on after its Task handle is dropped here. It gets its
// own copies of the chat and of the action.
void FolderChats::open(const ChatSummary& chat)
{
    QCoro::Task<void> task = runOpen(context(), chat, m_chatOpened);
    Q_UNUSED(task);
}

QCoro::Task<void> FolderChats::runOpen(Context c, ChatSummary chat, ChatOpenedAction opened)
{
    const std::optional<RelayProject> project = c.workspace ? c.workspace->project(c.projectId) : std::nullopt;
    if (!project)
        co_return;
    auto openCall = c.workspace->openChat(chat, *project);
    co_await openCall;
    // Both pointers are tested again because either object may have gone during the wait. The
    // previous failure is passed to next(), whose result replaces it.
    if (c.page && c.workspace)
        c.page->m_state.setFailure(ChatOpening::of(*c.workspace, chat.id).next(c.page->m_state.failure()));
    // Runs even if the page was closed meanwhile, since the action is the coroutine's own copy.
    opened.run(chat.id);
}

void FolderChats::openTask(const ProjectTask& task)
{
    QCoro::Task<void> running = runOpenTask(context(), task, m_chatOpened);
    Q_UNUSED(running);
}

QCoro::Task<void> FolderChats::runOpenTask(Context c, ProjectTask task, ChatOpenedAction opened)
{
    const std::optional<RelayProject> project = c.workspace ? c.workspace->project(c.projectId) : std::nullopt;
    if (!project)
        co_return;
    auto openCall = c.workspace->openTask(task, *project);
    co_await openCall;
    // The task's last chat is the one checked for a failure; a task without chats leaves the shown
    // failure as it is.
    if (c.page && c.workspace && !task.chats.isEmpty())
        c.page->m_state.setFailure(ChatOpening::of(*c.workspace, task.chats.last()).next(c.page->m_state.failure()));
    // The chat to report is not known beforehand, so the workspace's active tab is read after the
    // opening; with none active, nothing is reported.
    if (c.workspace && c.workspace->activeId())
        opened.run(*c.workspace->activeId());
}

QCoro::Task<void> FolderChats::reloadIn(Context c)
{
    if (c.workspace) {
        auto load = c.workspace->load(c.projectId);
        co_await load;
    }
}

void FolderChats::reload()
{
    QCoro::Task<void> task = reloadIn(context());
    Q_UNUSED(task);
}

void FolderChats::markDone(const ProjectTask& task)
{
    QCoro::Task<void> running = m_state.markDone(task);
}

void FolderChats::startRename(const ChatSummary& chat)
{
    auto* prompt = new NamePrompt(u"Переименовать разговор"_s, chat.title.value_or(QString()), u"Сохранить"_s,
                                  u"Имя увидят и приложение, и кабинет в браузере, и редактор на сервере."_s, this);
    // The chat is held as it was when the prompt opened, so saveRename compares the typed name
    // with the title the prompt started from.
    connect(prompt, &NamePrompt::submitted, this, [this, chat](const QString& typed) { saveRename(chat, typed); });
    prompt->open();
}

void FolderChats::saveRename(const ChatSummary& chat, const QString& typed)
{
    const std::optional<QString> title = FolderChatsLogic::renameTo(typed, chat.title);
    if (!title)
        return;
    QCoro::Task<void> task = m_state.rename(chat, *title);
}

void FolderChats::move(const ChatSummary& chat, const QString& folderId)
{
    QCoro::Task<void> task = m_state.move(chat, folderId);
}

void FolderChats::remove(const ChatSummary& chat)
{
    QCoro::Task<void> task = m_state.remove(chat);
}

// Works on m_shownIds, the order the user sees. The new order goes to the workspace's cache first
// and then to saveOrder; without a new order or a workspace, neither happens.
void FolderChats::reorder(const QString& dragged, bool after, const QString& target)
{
    const std::optional<QList<QString>> ids = reorderedIds(m_shownIds, dragged, target, after);
    if (!ids || !m_workspace)
        return;
    m_workspace->reorderChats(m_projectId, m_folderId, *ids);
    QCoro::Task<void> task = m_state.saveOrder(*ids);
}

} // namespace zuvex
