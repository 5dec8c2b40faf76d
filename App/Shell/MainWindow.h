#pragma once

#include "App/Shell/ShellContext.h"
#include "ZuvexCore/Support/Cancellation.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QSplitter;

namespace zuvex {

class Lockup;
class RefreshButton;
class Sidebar;
class SymbolButton;
class WorkArea;

//! The paired device's window content: the toolbar over a split of the projects sidebar and the
//! work area. Makes a new chat on "zuvex.new.tab" and shows the projects on "zuvex.show.projects".
class MainWindow final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString settingsSectionKey = QStringLiteral("zuvex.settings.section");

    explicit MainWindow(ShellContext context, QWidget* parent = nullptr);
    ~MainWindow() override;

    //! The store's refresh, then the projects the sidebar shows; one at a time.
    void refresh();
    bool refreshing() const { return m_refreshing; }
    //! A new chat in the active tab's project, else in the sidebar's; the projects when neither.
    void newChat();
    //! The sidebar, at the projects.
    void showProjects();
    //! Stores the settings section, then asks for the settings window.
    void showSettings(const QString& section);

    WorkArea* workArea() const { return m_work; }
    Sidebar* sidebar() const { return m_sidebar; }
    bool sidebarShown() const;
    //! Where the connection badge goes (after the logo) and the plan and usage badges (before the
    //! buttons).
    QHBoxLayout* leadingBadges() const { return m_leading; }
    QHBoxLayout* trailingBadges() const { return m_trailing; }
    RefreshButton* refreshButton() const { return m_refresh; }
    SymbolButton* filesButton() const { return m_files; }
    SymbolButton* settingsButton() const { return m_settings; }

Q_SIGNALS:
    //! The settings window should open (or come to the front) at the stored section.
    void settingsRequested();
    void refreshingChanged(bool refreshing);
    //! A new chat was opened as a tab.
    void chatCreated(const QString& sessionId);
    //! The explorer window of the project should open, or come to the front.
    void explorerRequested(const QString& projectId);

private:
    void setRefreshing(bool value);
    static QCoro::Task<void> runRefresh(QPointer<MainWindow> self, CancellationToken token);
    static QCoro::Task<void> runNewChat(QPointer<MainWindow> self, QPointer<Workspace> workspace, QString projectId,
                                        QString projectName);

    ShellContext m_context;
    bool m_refreshing = false;
    CancellationToken m_life;

    QWidget* m_toolbar;
    Lockup* m_logo;
    QHBoxLayout* m_leading;
    QHBoxLayout* m_trailing;
    RefreshButton* m_refresh;
    SymbolButton* m_files;
    SymbolButton* m_settings;
    QSplitter* m_split;
    Sidebar* m_sidebar;
    WorkArea* m_work;
};

} // namespace zuvex
