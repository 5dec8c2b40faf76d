#pragma once

#include "App/Shell/ShellContext.h"

#include <QMainWindow>

namespace zuvex {

class AppCommands;
class RootView;

//! The main window: the root content under the menu bar, its frame kept in the preferences under
//! "zuvex.main".
class AppWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static inline const QString frameName = QStringLiteral("zuvex.main");
    static constexpr QSize defaultSize{1180, 760};

    explicit AppWindow(ShellContext context, QWidget* parent = nullptr);
    ~AppWindow() override;

    RootView* root() const { return m_root; }
    AppCommands* commands() const { return m_commands; }
    //! Shows the window in front and gives it the focus.
    void bringToFront();

Q_SIGNALS:
    void settingsRequested();
    //! The project page asked for the project's explorer window.
    void explorerRequested(const QString& projectId);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void saveFrame();

    ShellContext m_context;
    RootView* m_root;
    AppCommands* m_commands;
};

} // namespace zuvex
