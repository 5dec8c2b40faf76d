#include "App/Shell/RootView.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Shell/AppNotifications.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/PairingView.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QApplication>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

RootView::RootView(ShellContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_stack(new QStackedLayout(this))
{
    setObjectName(u"root"_s);
    setMinimumSize(minimumFrame);
    connect(m_context.store, &RelayStore::credentialsChanged, this, [this] {
        if (!m_context.store->hasLoadedSaved())
            return;
        if ((m_main != nullptr) != m_context.store->isPaired()) {
            choose();
            startPairedTask();
        }
    });
    connect(m_context.center, &AppNotifications::posted, this, [this](const QString& name, const QVariantMap& info) {
        if (name == AppNotifications::openSession)
            openSession(info);
    });
    // A store made before its credentials were read: nothing is chosen until the read is done.
    connect(m_context.store, &RelayStore::savedLoaded, this, [this] {
        if (!m_main && !m_pairing) {
            choose();
            startPairedTask();
        }
    });
    if (m_context.store->hasLoadedSaved()) {
        choose();
        startPairedTask();
    } else {
        // A quick read shows nothing; a keychain that waits for its unlock is said to be waited for.
        QTimer::singleShot(keychainWaitShown, this, [this] {
            if (!m_main && !m_pairing)
                showWaiting();
        });
    }
}

RootView::~RootView() = default;

MainWindow* RootView::mainWindow() const
{
    return m_main;
}

PairingView* RootView::pairingView() const
{
    return m_pairing;
}

void RootView::showWaiting()
{
    m_waiting = new QWidget(this);
    m_waiting->setObjectName(u"keychainWaiting"_s);
    auto* column = new QVBoxLayout(m_waiting);
    column->setSpacing(8);
    column->addStretch();
    auto* title = new KitLabel(u"Жду связку ключей…"_s, Theme::font(Theme::bodySize, QFont::DemiBold));
    title->setObjectName(u"keychainWaitingTitle"_s);
    auto* hint = new KitLabel(u"Сохранённый вход лежит в связке ключей системы. Если система просит её пароль, "
                              u"ответьте в её окне — приложение продолжит само."_s,
                              Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    // Across the window, centred: a label aligned in the layout would be cut to its first line.
    column->setContentsMargins(40, 40, 40, 40);
    for (KitLabel* label : {title, hint}) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    column->addStretch();
    m_stack->addWidget(m_waiting);
    m_stack->setCurrentWidget(m_waiting);
}

void RootView::choose()
{
    const bool paired = m_context.store->isPaired();
    QWidget* old = paired ? static_cast<QWidget*>(m_pairing) : static_cast<QWidget*>(m_main);
    if (paired && !m_main) {
        m_main = new MainWindow(m_context, this);
        m_stack->addWidget(m_main);
        m_stack->setCurrentWidget(m_main);
    } else if (!paired && !m_pairing) {
        m_pairing = new PairingView(m_context.store, m_context.preferences, this);
        m_stack->addWidget(m_pairing);
        m_stack->setCurrentWidget(m_pairing);
    }
    for (QWidget* gone : {old, static_cast<QWidget*>(m_waiting)}) {
        if (gone) {
            m_stack->removeWidget(gone);
            delete gone;
        }
    }
    focusFirst();
    Q_EMIT screenChanged();
}

void RootView::focusFirst()
{
    // A screen chosen after the window came up finds no focus in it: give its first field the
    // focus that the window's activation would have given it.
    QWidget* frame = window();
    if (!frame->isActiveWindow())
        return;
    const QWidget* focused = QApplication::focusWidget();
    if (focused && focused != frame && focused->isVisible())
        return;
    QWidget* screen = m_stack->currentWidget();
    for (QWidget* w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (screen->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(frame)) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void RootView::startPairedTask()
{
    // A new run replaces the one under way: it stops at its next step.
    ++m_generation;
    QCoro::Task<void> task = pairedTask(QPointer<RootView>(this), m_generation);
}

QCoro::Task<void> RootView::pairedTask(QPointer<RootView> self, quint64 generation)
{
    if (!self || !self->m_context.store->isPaired())
        co_return;
    // The workspace links itself to the notifier when it is made, so the notifications of a chat
    // name its project from the first one on.
    QPointer<RelayStore> store = self->m_context.store;
    QPointer<Workspace> workspace = self->m_context.workspace;
    QCoro::Task<void> refresh = store->refresh();
    co_await refresh;
    if (!self || !self->current(generation) || !store || !store->isPaired())
        co_return;
    store->startUsagePolling();
    if (!workspace)
        co_return;
    QCoro::Task<void> restore = workspace->restore();
    co_await restore;
    if (!self || !self->current(generation))
        co_return;
    ++self->m_pairedRuns;
    Q_EMIT self->pairedTaskFinished();
}

void RootView::wake()
{
    // Copies of the controllers: a reconnect may change the tab list under the loop.
    QList<std::shared_ptr<SessionController>> controllers;
    for (const Workspace::Tab& tab : m_context.workspace->tabs())
        controllers.append(tab.controller);
    for (const std::shared_ptr<SessionController>& controller : controllers)
        if (controller)
            controller->reconnect();
}

void RootView::openSession(const QVariantMap& userInfo)
{
    const QVariant id = userInfo.value(u"sessionId"_s);
    if (id.typeId() != QMetaType::QString)
        return;
    QCoro::Task<bool> task = m_context.workspace->openSession(id.toString());
}

} // namespace zuvex
