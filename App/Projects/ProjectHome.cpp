/*
 * Builds one project's page as a scrolling column and keeps it in step with the store and the
 * workspace. rebuild() replaces the whole column when the project appears, vanishes or changes its
 * name, path or branch, while syncFolders() updates the folder rows and their counts. Loads are
 * started by reload(), and the workspace's change signals lead back to syncFolders(). Navigation
 * leaves as signals for the owner to act on. The store and the workspace are held through
 * QPointer, so one that has been destroyed reads as null.
 */
#include "App/Projects/ProjectHome.h"

#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/Note.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Projects/DocEditor.h"
#include "App/Projects/FolderRow.h"
#include "App/Projects/ProjectHomeLogic.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

// m_state is given the member m_projectId, because the parameter has been moved from by then. This
// relies on m_projectId being declared before m_state in the class.
ProjectHome::ProjectHome(QString projectId, RelayStore* store, Workspace* workspace, QWidget* parent)
    : QScrollArea(parent), m_projectId(std::move(projectId)), m_store(store), m_workspace(workspace),
      m_state(m_projectId, store, workspace)
{
    setObjectName(u"projectHome"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its rows take the focus; the page itself is no stop of its own, which would show nothing.
    setFocusPolicy(Qt::NoFocus);
    // The refresh action: the folders, chats and tasks again.
    auto* refresh = new QShortcut(pageRefreshKey(), this);
    // With no project found there is nothing to load; the page waits for projectsChanged instead.
    connect(refresh, &QShortcut::activated, this, [this] {
        if (m_found)
            reload();
    });
    // A change of projects can alter the title, path or branch, so it goes through rebuild(). The
    // three workspace signals below concern folders and counts and leave the rest of the page in
    // place.
    connect(store, &RelayStore::projectsChanged, this, &ProjectHome::rebuild);
    connect(workspace, &Workspace::foldersChanged, this, &ProjectHome::syncFolders);
    connect(workspace, &Workspace::chatsChanged, this, &ProjectHome::syncFolders);
    connect(workspace, &Workspace::tasksChanged, this, &ProjectHome::syncFolders);
    rebuild();
}

void ProjectHome::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (m_found)
        reload();
}

// Dropping the QCoro task does not cancel it: the load runs on by itself and its results are
// picked up through the workspace's signals.
void ProjectHome::reload()
{
    if (m_workspace) {
        QCoro::Task<void> task = m_workspace->load(m_projectId);
        Q_UNUSED(task);
    }
}

void ProjectHome::rebuild()
{
    const std::optional<RelayProject> project = m_workspace ? m_workspace->project(m_projectId) : std::nullopt;
    // Rebuilt only when the page changes kind or the shown facts change.
    const QString facts = project ? project->name + u'\n' + project->path + u'\n' + project->branch.value_or(QString())
                                  : QString();
    // The widget() test lets the first call through. A missing project gives false and an empty
    // string, which are also the initial values of m_found and m_shownName, so without the test
    // the "not found" note would never be built.
    if (widget() && bool(project) == m_found && facts == m_shownName)
        return;
    m_found = project.has_value();
    m_shownName = facts;
    // setWidget() below deletes the old column together with its rows, so the pointers to them
    // must go first. Clearing m_shownFolders as well makes syncFolders() see a difference and fill
    // the new, empty layout.
    m_rows.clear();
    m_shownFolders.clear();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    if (!project) {
        auto* missing = new Note(u"Проект не найден — возможно, его убрали на сервере."_s);
        missing->setObjectName(u"projectMissing"_s);
        layout->addWidget(missing);
        layout->addStretch();
        // Null pointers mark the page without a project; syncFolders() returns early on a null
        // m_folders, so later workspace signals do no harm.
        m_name = nullptr;
        m_folders = nullptr;
        setWidget(column);
        return;
    }
    m_name = new KitLabel(project->name, Theme::font(15, QFont::DemiBold));
    m_name->setObjectName(u"projectTitle"_s);
    // However long the console's name, the page lays out and shows only its first lines.
    m_name->setMaxLines(3);
    layout->addWidget(m_name);
    auto* path = new QLabel(project->path);
    path->setObjectName(u"projectPath"_s);
    path->setTextFormat(Qt::PlainText);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setFont(Theme::monospace(Theme::captionSize));
    // The palette's tertiary text, whichever appearance it is drawn in.
    path->setForegroundRole(QPalette::PlaceholderText);
    path->setContentsMargins(0, 0, 0, 4);
    path->setWordWrap(true);
    layout->addWidget(path);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->setContentsMargins(0, 0, 0, 6);
    auto* newChat = new ZuvexButton(ZuvexButton::Kind::primary, u"Новый чат"_s);
    newChat->setObjectName(u"newChatButton"_s);
    newChat->setSymbol(symbolGlyph(u"plus"));
    newChat->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(newChat, &QPushButton::clicked, this, &ProjectHome::startChat);
    auto* memory = new ZuvexButton(ZuvexButton::Kind::bordered, u"Память"_s);
    memory->setObjectName(u"memoryButton"_s);
    memory->setSymbol(symbolGlyph(u"brain"));
    memory->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(memory, &QPushButton::clicked, this, &ProjectHome::openMemory);
    actions->addWidget(newChat, 1);
    actions->addWidget(memory, 1);
    actions->addWidget(new HelpMark(u"Память проекта"_s,
                                    u"Файл `CLAUDE.md` в папке проекта — то, что агент читает перед каждой работой: "
                                    u"устройство проекта, договорённости, правила. Что записано здесь, не надо "
                                    u"повторять в каждом разговоре."_s));
    layout->addLayout(actions);

    auto* foldersHead = new QHBoxLayout;
    foldersHead->setSpacing(6);
    foldersHead->addWidget(new KitLabel(u"Папки"_s, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary));
    foldersHead->addWidget(new HelpMark(u"Папки разговоров"_s,
                                        u"Раскладка внутри проекта. Разговор переносится в другую папку через его "
                                        u"меню. Встроенные папки — «Задачи», «Отчёты», «Служебные», «Архив»; "
                                        u"остальные заводите сами."_s));
    foldersHead->addStretch();
    layout->addLayout(foldersHead);

    // Left empty here: syncFolders() puts the rows in, and keeping them in a layout of their own
    // lets it replace them without touching the buttons above or the two fixed rows below.
    m_folders = new QVBoxLayout;
    m_folders->setSpacing(8);
    layout->addLayout(m_folders);

    auto* docs = new FolderRow(symbolGlyph(u"doc.text"), u"Записи проекта"_s, std::nullopt, std::nullopt, Hint::docs);
    docs->setObjectName(u"docsRow"_s);
    connect(docs, &NavCard::clicked, this, [this] { Q_EMIT routePushed(ProjectRoute::docs(m_projectId)); });
    layout->addWidget(docs);
    auto* explorer = new FolderRow(symbolGlyph(u"list.bullet.indent"), u"Структура и история"_s, std::nullopt,
                                   project->branch, Hint::explorer);
    explorer->setObjectName(u"explorerRow"_s);
    connect(explorer, &NavCard::clicked, this, [this] { Q_EMIT explorerRequested(m_projectId); });
    layout->addWidget(explorer);
    layout->addStretch();
    setWidget(column);
    syncFolders();
}

// Works in two steps: the rows are made again when the list of folders differs from the one shown,
// and the counts are then written in either case. A new chat in an existing folder therefore
// changes a number and keeps the row widgets, with their focus.
void ProjectHome::syncFolders()
{
    if (!m_folders || !m_workspace)
        return;
    const QList<ChatFolder> folders = ProjectHomeLogic::shownFolders(m_projectId, m_workspace->folders());
    if (folders != m_shownFolders) {
        clearRows(m_folders);
        m_rows.clear();
        m_shownFolders = folders;
        // The handlers capture the id and the folder by value, since the list they come from is
        // replaced by a later sync.
        for (const ChatFolder& folder : folders) {
            const QString id = folder.id;
            auto* row = new FolderRow(symbolGlyph(ProjectHomeLogic::symbol(id)), folder.name, 0, std::nullopt,
                                      ProjectHomeLogic::hint(id));
            connect(row, &NavCard::clicked, this,
                    [this, id] { Q_EMIT routePushed(ProjectRoute::folder(m_projectId, id)); });
            connect(row, &NavCard::menuRequested, this,
                    [this, folder, row](const QPoint& at) { showFolderMenu(folder, row, at); });
            m_folders->addWidget(row);
            m_rows.append(row);
        }
    }
    // m_rows and m_shownFolders run in parallel, row i showing folder i, so they must be refilled
    // together and in the same order. New rows start at 0 and get their real count here.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setCount(ProjectHomeLogic::count(m_shownFolders[i].id, m_projectId, m_workspace->chats(),
                                                    m_workspace->tasks()));
}

QList<FolderRow*> ProjectHome::folderRows() const
{
    return m_rows;
}

void ProjectHome::showFolderMenu(const ChatFolder& folder, FolderRow* row, const QPoint& at)
{
    // A built-in folder has no menu; one the console does not mark as built-in can be renamed.
    if (folder.builtin.value_or(false))
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(u"folderMenu"_s);
    // popup() returns at once, so the menu has to outlive this function and delete itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"Переименовать папку…"_s, this, [this, folder] { startRename(folder); });
    menu->popup(row->mapToGlobal(at));
}

// The folder is copied into the handler, so the name compared on submit is the one the prompt
// opened with, even if the rows were rebuilt meanwhile.
void ProjectHome::startRename(const ChatFolder& folder)
{
    auto* prompt = new NamePrompt(u"Переименовать папку"_s, folder.name, u"Сохранить"_s, QString(), this);
    connect(prompt, &NamePrompt::submitted, this, [this, folder](const QString& typed) { saveRename(folder, typed); });
    prompt->open();
}

// A blank or unchanged name ends here without a request.
void ProjectHome::saveRename(const ChatFolder& folder, const QString& typed)
{
    const std::optional<QString> name = ProjectHomeLogic::renameTo(typed, folder.name);
    if (!name)
        return;
    QCoro::Task<void> task = m_state.renameFolder(folder.id, *name);
}

void ProjectHome::startChat()
{
    const std::optional<RelayProject> project = m_workspace ? m_workspace->project(m_projectId) : std::nullopt;
    if (!project)
        return;
    QCoro::Task<void> task = runStartChat(m_store, m_workspace, *project, m_chatOpened);
    Q_UNUSED(task);
}

// Static, with its arguments taken by value, because the page may be destroyed while the coroutine
// is suspended. Nothing here touches `this`; the project and the action are the coroutine's own
// copies, and the two QPointers show whether their objects still exist.
QCoro::Task<void> ProjectHome::runStartChat(QPointer<RelayStore> store, QPointer<Workspace> workspace,
                                            RelayProject project, ChatOpenedAction opened)
{
    if (!store || !workspace)
        co_return;
    auto create = store->createSession(project.id, std::nullopt);
    const std::optional<RelaySession> session = co_await create;
    // The workspace is tested again after the wait, as it may have gone in the meantime. The tab
    // is opened before the load, so the chat appears without waiting for the lists.
    if (session && workspace) {
        workspace->openTab(*session, project.name, u"Новый чат"_s);
        auto load = workspace->load(project.id);
        co_await load;
    }
    // The second wait needs its own check. The id is read from the workspace at this moment, so
    // the action gets the tab that is active after the load.
    if (workspace && workspace->activeId())
        opened.run(*workspace->activeId());
}

void ProjectHome::openMemory()
{
    const std::optional<RelayProject> project = m_workspace ? m_workspace->project(m_projectId) : std::nullopt;
    // The editor is created with this page as its parent, so findChild() finds one that is already
    // open and a second click does not add another.
    if (!project || findChild<DocEditor*>())
        return;
    auto* editor = new DocEditor(m_store, m_workspace, *project, DocEditor::memoryDoc(), this);
    editor->open();
}

} // namespace zuvex
