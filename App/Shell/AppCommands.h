#pragma once

#include "App/Shell/ShellContext.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <algorithm>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;

namespace zuvex {

//! The text size of the chat screens, in points, and its three commands.
namespace TextScale {
inline const QString key = QStringLiteral("zuvex.textScale");
constexpr double normal = 15;
constexpr double smallest = 13;
constexpr double largest = 18;
//! The stored size, or the normal one when absent.
double stored(const Preferences& preferences);
//! The bounds limit only the result of the step.
inline double larger(double scale) { return std::min(scale + 1, largest); }
inline double smaller(double scale) { return std::max(scale - 1, smallest); }
} // namespace TextScale

//! The menu bar's commands: new chat and tab, projects, closing, refresh, text size, switching
//! tabs, the tabs by number, settings and the guide.
class AppCommands final : public QObject
{
    Q_OBJECT

public:
    //! Fills `bar`, which outlives nothing of the context.
    AppCommands(ShellContext context, QMenuBar* bar, QObject* parent = nullptr);
    ~AppCommands() override;

    QAction* action(const QString& text) const;
    //! The items of the open tabs, the first nine in strip order.
    const QList<QAction*>& tabActions() const { return m_tabActions; }
    //! The commands that mean the same in every window: new chat and tab, projects, closing the
    //! window, settings, quitting, refresh.
    const QList<QAction*>& applicationActions() const { return m_appWide; }
    QMenu* fileMenu() const { return m_file; }
    QMenu* viewMenu() const { return m_view; }
    QMenu* windowMenu() const { return m_window; }
    QMenu* helpMenu() const { return m_help; }

    //! "Закрыть вкладку": the active tab, else the window in front.
    void closeTab();
    void closeWindow();

Q_SIGNALS:
    //! The settings window should open at the stored section.
    void settingsRequested();
    //! "Выход": the application should end as when its last window closes.
    void quitRequested();

private:
    QAction* add(QMenu* menu, const QString& text, const QList<QKeySequence>& keys);
    QAction* addAppWide(QMenu* menu, const QString& text, const QList<QKeySequence>& keys);
    void rebuildTabItems();
    void syncEnabled();
    void setScale(double scale);

    ShellContext m_context;
    QMenu* m_file;
    QMenu* m_view;
    QMenu* m_window;
    QMenu* m_help;
    QAction* m_closeTab = nullptr;
    QAction* m_tabsEnd = nullptr;
    QList<QAction*> m_tabActions;
    QList<QAction*> m_appWide;
};

} // namespace zuvex
