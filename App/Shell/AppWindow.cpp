#include "App/Shell/AppWindow.h"

#include "App/Kit/WindowFrame.h"
#include "App/Platform/Preferences.h"
#include "App/Shell/AppCommands.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/RootView.h"

#include <QCloseEvent>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace zuvex {

AppWindow::AppWindow(ShellContext context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_root(new RootView(context, this)),
      m_commands(new AppCommands(context, menuBar(), this))
{
    setObjectName(frameName);
    // The title stays empty: the desktop shows the application's name.
    setWindowTitle(QString());
    setCentralWidget(m_root);
    resize(defaultSize);
    if (const std::optional<QByteArray> frame = m_context.preferences->dataValue(frameName))
        restoreGeometry(*frame);
    keepOnScreen(this);
    connect(m_commands, &AppCommands::settingsRequested, this, &AppWindow::settingsRequested);
    auto linkMain = [this] {
        if (MainWindow* main = m_root->mainWindow()) {
            connect(main, &MainWindow::settingsRequested, this, &AppWindow::settingsRequested, Qt::UniqueConnection);
            connect(main, &MainWindow::explorerRequested, this, &AppWindow::explorerRequested, Qt::UniqueConnection);
        }
    };
    connect(m_root, &RootView::screenChanged, this, linkMain);
    linkMain();
    // Until the root has its screen the window is its bare background: the menu bar's text would
    // hold the first frame back until the fonts are loaded. It comes with the screen.
    if (!m_root->mainWindow() && !m_root->pairingView()) {
        menuBar()->hide();
        connect(m_root, &RootView::screenChanged, menuBar(), &QWidget::show);
    }
}

AppWindow::~AppWindow() = default;

void AppWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    saveFrame();
    QMainWindow::closeEvent(event);
}

void AppWindow::saveFrame()
{
    m_context.preferences->setData(frameName, saveGeometry());
}

} // namespace zuvex
