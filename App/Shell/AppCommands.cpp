/*
 * Fills the menu bar and ties each item to what carries it out: the notification centre, the
 * workspace, the store, the preferences, the updater or a signal of this class. The constructor
 * makes the fixed items once; the tab items in the window menu are thrown away and made again
 * whenever the tabs or the projects change. Commands that should work from other windows also go
 * into a list which the application hands to those windows. Text size commands keep no state here:
 * they read the stored size, step it and write it back.
 */
#include "App/Shell/AppCommands.h"

#include "App/Kit/ToolTip.h"
#include "App/Platform/Preferences.h"
#include "App/Settings/Updater.h"
#include "App/Shell/AppNotifications.h"
#include "App/Shell/MainWindow.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

double TextScale::stored(const Preferences& preferences)
{
    // An absent, infinite or NaN value gives 15. A finite one is not clamped: a stored 30 comes
    // back as 30, and the next larger() brings it to 18.
    const std::optional<double> value = preferences.doubleValue(key);
    return value && std::isfinite(*value) ? *value : normal;
}

// The menus are made in the order the members are declared in the class, which is also their order
// in the bar.
AppCommands::AppCommands(ShellContext context, QMenuBar* bar, QObject* parent)
    : QObject(parent), m_context(context), m_file(bar->addMenu(u"Файл"_s)), m_view(bar->addMenu(u"Вид"_s)),
      m_window(bar->addMenu(u"Окно"_s)), m_help(bar->addMenu(u"Справка"_s))
{
    AppNotifications* center = m_context.center;
    // What the main window answers comes to the front with it when asked from another window.
    auto toMain = [bar, center](QString name) {
        // The handler outlives the constructor, so it holds copies. The window is looked up when
        // the command runs, not when the menu is built.
        return [bar, center, name] {
            if (QWidget* main = bar->window(); main != QApplication::activeWindow()) {
                main->raise();
                main->activateWindow();
            }
            center->post(name);
        };
    };
    connect(addAppWide(m_file, u"Новый чат"_s, {QKeySequence(Qt::CTRL | Qt::Key_N)}), &QAction::triggered, this,
            toMain(AppNotifications::newTab));
    connect(addAppWide(m_file, u"Новая вкладка"_s, {QKeySequence(Qt::CTRL | Qt::Key_T)}), &QAction::triggered, this,
            toMain(AppNotifications::newTab));
    connect(addAppWide(m_file, u"Открыть проект…"_s, {QKeySequence(Qt::CTRL | Qt::Key_O)}), &QAction::triggered, this,
            toMain(AppNotifications::showProjects));
    m_file->addSeparator();
    // The tabs are this window's: elsewhere Ctrl+W belongs to the window in front.
    m_closeTab = add(m_file, u"Закрыть вкладку"_s, {QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(m_closeTab, &QAction::triggered, this, &AppCommands::closeTab);
    connect(addAppWide(m_file, u"Закрыть окно"_s, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)}),
            &QAction::triggered, this, &AppCommands::closeWindow);
    m_file->addSeparator();
    connect(addAppWide(m_file, u"Настройки…"_s, {QKeySequence(Qt::CTRL | Qt::Key_Comma)}), &QAction::triggered, this,
            &AppCommands::settingsRequested);
    m_file->addSeparator();
    // QKeySequence::Quit is empty under some key schemes (the offscreen platform's among them).
    connect(addAppWide(m_file, u"Выход"_s, {QKeySequence(Qt::CTRL | Qt::Key_Q)}), &QAction::triggered, this,
            &AppCommands::quitRequested);

    connect(addAppWide(m_view, u"Обновить"_s, {QKeySequence(Qt::CTRL | Qt::Key_R)}), &QAction::triggered, this, [this] {
        // A QCoro task starts at once and runs on after its Task object is gone, so nothing waits
        // for the refresh here.
        QCoro::Task<void> task = m_context.store->refresh();
    });
    m_view->addSeparator();
    // The second key lets Ctrl and the "=" key work without Shift on layouts where plus is its
    // shifted sign. From 15 the steps give 16, 17, 18 and then stay at 18.
    connect(add(m_view, u"Крупнее"_s, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}),
            &QAction::triggered, this,
            [this] { setScale(TextScale::larger(TextScale::stored(*m_context.preferences))); });
    connect(add(m_view, u"Мельче"_s, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}), &QAction::triggered, this,
            [this] { setScale(TextScale::smaller(TextScale::stored(*m_context.preferences))); });
    connect(add(m_view, u"Обычный размер"_s, {QKeySequence(Qt::CTRL | Qt::Key_0)}), &QAction::triggered, this,
            [this] { setScale(TextScale::normal); });

    Workspace* workspace = m_context.workspace;
    connect(add(m_window, u"Следующая вкладка"_s, {QKeySequence(Qt::CTRL | Qt::Key_Tab)}), &QAction::triggered, this,
            [workspace] { workspace->switchTab(1); });
    // Shift turns Tab into Backtab before shortcuts are matched; the menu shows the first key.
    connect(add(m_window, u"Предыдущая вкладка"_s,
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}),
            &QAction::triggered, this, [workspace] { workspace->switchTab(-1); });
    m_window->addSeparator();
    // Marks where the tab items end: they are inserted before it. With no tabs the two separators
    // meet, and QMenu hides separators at the end of a menu.
    m_tabsEnd = m_window->addSeparator();

    QAction* updates = add(m_help, u"Проверить обновления…"_s, {});
    if (Updater* updater = m_context.updater) {
        updates->setEnabled(updater->canCheck());
        // The item is the context object, so the connection ends with it.
        connect(updater, &Updater::canCheckChanged, updates, [updates, updater] { updates->setEnabled(updater->canCheck()); });
        connect(updates, &QAction::triggered, updater, &Updater::checkNow);
    } else {
        updates->setEnabled(false);
    }
    connect(add(m_help, u"Инструкция"_s, {}), &QAction::triggered, this, [this] {
        // Stored before the signal, because the settings window opens at the stored section.
        m_context.preferences->setString(MainWindow::settingsSectionKey, u"guide"_s);
        Q_EMIT settingsRequested();
    });

    connect(workspace, &Workspace::tabsChanged, this, &AppCommands::rebuildTabItems);
    connect(workspace, &Workspace::activeIdChanged, this, &AppCommands::syncEnabled);
    // The tab items carry project names, so a change of projects makes them stale as well.
    connect(m_context.store, &RelayStore::projectsChanged, this, &AppCommands::rebuildTabItems);
    rebuildTabItems();
    syncEnabled();
}

AppCommands::~AppCommands() = default;

QAction* AppCommands::add(QMenu* menu, const QString& text, const QList<QKeySequence>& keys)
{
    QAction* item = menu->addAction(text);
    item->setShortcuts(keys);
    return item;
}

QAction* AppCommands::addAppWide(QMenu* menu, const QString& text, const QList<QKeySequence>& keys)
{
    QAction* item = add(menu, text, keys);
    // Any window of the application that carries it (ZuvexApp adds these to its other windows),
    // so that a sheet over the main window does not take the command away from the others.
    item->setShortcutContext(Qt::ApplicationShortcut);
    m_appWide.append(item);
    return item;
}

// Searches the menus in bar order for an exact text, ellipsis included, and returns the first
// match. A tab item found this way lasts only until the next rebuild.
QAction* AppCommands::action(const QString& text) const
{
    for (QMenu* menu : {m_file, m_view, m_window, m_help})
        for (QAction* item : menu->actions())
            if (item->text() == text)
                return item;
    return nullptr;
}

void AppCommands::rebuildTabItems()
{
    // Each item leaves the menu at once but is deleted later, since the rebuild may run inside
    // that item's own triggered signal.
    for (QAction* item : std::as_const(m_tabActions)) {
        m_window->removeAction(item);
        item->deleteLater();
    }
    m_tabActions.clear();
    Workspace* workspace = m_context.workspace;
    const QList<Workspace::Tab>& tabs = workspace->tabs();
    // Nine at most, as the keys run from Ctrl+1 to Ctrl+9: index 0 gets Key_1, index 8 gets Key_9.
    for (qsizetype i = 0; i < std::min<qsizetype>(tabs.size(), 9); ++i) {
        const QString text = workspace->projectName(tabs[i]) + u" · "_s + tabs[i].title;
        auto* item = new QAction(text, m_window);
        // Its tooltip would be the text, which Qt reads as markup when it looks like some.
        item->setToolTip(plainToolTip(text));
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(i))));
        // Holds the position, not the tab's id; this stays right because tabsChanged replaces the
        // items.
        connect(item, &QAction::triggered, this, [workspace, i] { workspace->selectTab(i); });
        m_window->insertAction(m_tabsEnd, item);
        m_tabActions.append(item);
    }
    syncEnabled();
}

// A disabled action does not answer its shortcut either, so with no active tab Ctrl+W does nothing
// through this item.
void AppCommands::syncEnabled()
{
    m_closeTab->setEnabled(m_context.workspace->activeId().has_value());
}

void AppCommands::closeTab()
{
    // Keeps its own copy of the id, so close() can change the active tab without touching its
    // argument.
    if (const std::optional<QString> active = m_context.workspace->activeId())
        m_context.workspace->close(*active);
    else
        closeWindow();
}

void AppCommands::closeWindow()
{
    // Null when no window of the application is active; then nothing is closed. The window may
    // still refuse in its close event.
    if (QWidget* window = QApplication::activeWindow())
        window->close();
}

void AppCommands::setScale(double scale)
{
    m_context.preferences->setDouble(TextScale::key, scale);
}

} // namespace zuvex
