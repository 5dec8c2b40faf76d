/*
 * Keeps a stack of chat screens in step with the workspace's open tabs. The constructor and both
 * workspace signals run the same sync, which compares the current tab list with the hash of
 * screens, drops the surplus, makes the missing and then picks the one in front. It works from the
 * state as it stands, not from what changed, so a second run for one user action makes no second
 * screen. The owner's name arrives when a screen is made and again with each catalogue change.
 */
#include "App/Shell/WorkArea.h"

#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/Theme.h"
#include "App/Session/AgentsSheet.h"
#include "App/Session/ChatFeed.h"
#include "App/Session/ChatView.h"
#include "App/Session/Composer.h"
#include "App/Session/FeedRowText.h"
#include "App/Session/PermissionPanel.h"
#include "App/Shell/TabStrip.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

QWidget* makePlaceholder(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"noTabs"_s);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* title = new QLabel(u"Вкладок нет"_s, box);
    title->setFont(Theme::font(15, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(u"Откройте разговор слева или заведите новый — Ctrl+T.\n"
                            u"Работа идёт на сервере: закрытая вкладка ничего не останавливает."_s,
                            box);
    text->setAlignment(Qt::AlignCenter);
    text->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch(1);
    return box;
}

} // namespace

// Members are initialised in declaration order, so m_stack exists by the time it becomes the
// placeholder's parent.
WorkArea::WorkArea(ShellContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_strip(new TabStrip(context, this)), m_stack(new QStackedWidget(this)),
      m_placeholder(makePlaceholder(m_stack))
{
    setObjectName(u"workArea"_s);
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_strip);
    layout->addWidget(m_stack, 1);
    m_stack->addWidget(m_placeholder);

    connect(m_context.workspace, &Workspace::tabsChanged, this, &WorkArea::sync);
    connect(m_context.workspace, &Workspace::activeIdChanged, this, &WorkArea::sync);
    connect(m_context.store, &RelayStore::catalogueChanged, this, &WorkArea::applyOwnerName);
    // The signals tell only of later changes; tabs already open get their screens here.
    sync();
}

WorkArea::~WorkArea() = default;

ChatView* WorkArea::current() const
{
    // The placeholder is a plain QWidget, so the cast gives null for it.
    return qobject_cast<ChatView*>(m_stack->currentWidget());
}

bool WorkArea::placeholderShown() const
{
    return m_stack->currentWidget() == m_placeholder;
}

void WorkArea::sync()
{
    Workspace* workspace = m_context.workspace;
    const QList<Workspace::Tab>& tabs = workspace->tabs();
    m_strip->setVisible(!tabs.isEmpty());
    const std::optional<QString>& active = workspace->activeId();
    // An active id that names no open tab counts the same as no active id.
    const bool showing = active && workspace->tab(*active);

    // Screens of closed tabs go; with no open tab in front, all of them go.
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (!showing || !workspace->tab(it.key())) {
            ChatView* view = it.value();
            // removeWidget only takes the page out of the stack. Deletion waits for the event
            // loop, since this run may have been set off from inside that very screen.
            m_stack->removeWidget(view);
            view->deleteLater();
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
    if (!showing) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    for (const Workspace::Tab& tab : tabs) {
        // With tabs A and B open and only A in the hash, A keeps its screen and B gets a new one.
        ChatView* view = m_views.value(tab.id);
        if (!view) {
            view = new ChatView(workspace, tab, tab.id == *active, m_context.preferences, m_context.clock);
            view->feed()->setOwnerName(OwnerNameKey::value(m_context.store->catalogue()));
            m_stack->addWidget(view);
            m_views.insert(tab.id, view);
        }
    }
    // Never null: the active id names an open tab, and the loop above gave every tab a screen.
    ChatView* front = m_views.value(*active);
    // The new screen comes to the front before the old one steps back, so focus moves once.
    m_stack->setCurrentWidget(front);
    for (ChatView* view : std::as_const(m_views))
        view->setActive(view == front);
}

void WorkArea::applyOwnerName()
{
    const QString name = OwnerNameKey::value(m_context.store->catalogue());
    for (ChatView* view : std::as_const(m_views))
        view->feed()->setOwnerName(name);
}

} // namespace zuvex
