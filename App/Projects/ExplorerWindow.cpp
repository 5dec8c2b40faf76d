/*
 * Hosts the wide explorer of one project in a top-level window and keeps it matched to the store's
 * project list. The constructor runs sync() once and connects it to projectsChanged; sync() looks
 * the project up by id, then builds, updates or removes the view, with a label in its place when
 * there is none. The geometry is read from preferences at construction and written back on close,
 * or on destruction while still visible.
 */
#include "App/Projects/ExplorerWindow.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Kit/WindowFrame.h"
#include "App/Platform/Preferences.h"
#include "App/Projects/ExplorerView.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QCloseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ExplorerWindow::ExplorerWindow(RelayStore* store, QString projectId, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_store(store)
    , m_projectId(std::move(projectId))
    , m_missing(new KitLabel(u"Проект не найден"_s, Theme::font(Theme::bodySize), KitLabel::Ink::secondary, this))
{
    setObjectName(u"explorerWindow"_s);
    m_missing->setObjectName(u"explorerMissing"_s);
    m_missing->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_missing, 1);
    resize(1100, 720);
    if (const std::optional<QByteArray> frame = Theme::preferences()->dataValue(frameName))
        restoreGeometry(*frame);
    keepOnScreen(this);
    // No tabs here: the tab key closes the window.
    closeWithKeys(this, {QKeySequence(Qt::CTRL | Qt::Key_W)});
    if (store)
        connect(store, &RelayStore::projectsChanged, this, &ExplorerWindow::sync);
    sync();
}

ExplorerWindow::~ExplorerWindow()
{
    // Quitting destroys open windows without closing them.
    if (isVisible())
        keepFrame();
}

void ExplorerWindow::sync()
{
    std::optional<RelayProject> found;
    // m_store is a QPointer, so a store that has been destroyed reads as null and the project
    // counts as not found.
    if (m_store)
        for (const RelayProject& p : m_store->projects())
            if (p.id == m_projectId) {
                found = p;
                break;
            }
    if (!found) {
        if (m_view) {
            layout()->removeWidget(m_view);
            m_view->hide();
            m_view->setParent(nullptr);
            m_view->deleteLater();
            // Cleared so that a project listed again later gets a new view.
            m_view = nullptr;
        }
        m_missing->show();
        setWindowTitle(u"Структура и история"_s);
        return;
    }
    setWindowTitle(found->name + u" — структура и история"_s);
    if (m_view) {
        // Only the stored project is swapped, so an open file or commit stays open.
        m_view->setProject(*found);
        return;
    }
    m_missing->hide();
    m_view = new ExplorerView(m_store, *found, true, this);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_view, 1);
    m_view->show();
}

void ExplorerWindow::keepFrame()
{
    Theme::preferences()->setData(frameName, saveGeometry());
}

void ExplorerWindow::closeEvent(QCloseEvent* event)
{
    keepFrame();
    QWidget::closeEvent(event);
}

} // namespace zuvex
