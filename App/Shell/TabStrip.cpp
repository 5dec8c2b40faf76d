/*
 * Keeps a row of tab items matching the workspace's list and owns the state of a drag between
 * them. Every change of tabs or of the active tab leads to rebuild(), which reuses items by tab
 * id, so clicks and drops alter the workspace and the strip follows its signals. A drag runs from
 * beginDrag() through acceptsDrop() and performDrop() to endDrag(). The second button's menu lists
 * tab sets from other devices, and taking one runs as a coroutine that may outlast the strip.
 */
#include "App/Shell/TabStrip.h"

#include "App/Kit/HelpMark.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Shell/AppNotifications.h"
#include "App/Shell/TabDrop.h"
#include "App/Shell/TabItem.h"
#include "App/State/Workspace.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace zuvex {

TabStrip::TabStrip(ShellContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_scroll(new QScrollArea(this)), m_row(new QWidget),
      m_layout(new QHBoxLayout(m_row)),
      m_newTab(new SymbolButton(symbolGlyph(u"plus"), u"Новая вкладка  Ctrl+T"_s, 28, m_row)),
      m_others(new QToolButton(m_row)), m_menu(new QMenu(m_others)),
      m_help(new HelpMark(u"Вкладки"_s,
                          u"Каждый открытый разговор — вкладка, даже из разных проектов. **Ctrl+1…Ctrl+9** — перейти, "
                          u"**Ctrl+W** — закрыть, **Ctrl+T** — новый чат. Вкладки вернутся при следующем запуске."_s,
                          m_row))
{
    setObjectName(u"tabStrip"_s);
    m_newTab->setObjectName(u"newTab"_s);
    m_others->setObjectName(u"otherDevices"_s);

    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    m_layout->setContentsMargins(10, 6, 10, 6);
    m_layout->setSpacing(4);
    m_layout->addWidget(m_newTab, 0, Qt::AlignVCenter);
    m_layout->addWidget(m_others, 0, Qt::AlignVCenter);
    m_layout->addWidget(m_help, 0, Qt::AlignVCenter);
    // The stretch comes last and takes up the spare width, keeping the tabs and buttons packed to
    // the left.
    m_layout->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 1);
    outer->addWidget(m_scroll);
    // With a row height of 36 this makes 49: 12 for the 6-pixel margins above and below, and 1 for
    // the line painted at the bottom.
    setFixedHeight(TabItem::rowHeight + 12 + 1);

    m_others->setAutoRaise(true);
    m_others->setPopupMode(QToolButton::InstantPopup);
    m_others->setMenu(m_menu);
    m_others->setFixedSize(28, 28);
    m_others->setFont(symbolFont(16));
    m_others->setText(symbolGlyph(u"square.on.square.dashed"));
    m_others->setToolTip(u"Взять вкладки с другого устройства — открытые там разговоры добавятся сюда"_s);
    m_others->setAccessibleName(m_others->toolTip());
    connect(m_menu, &QMenu::aboutToShow, this, &TabStrip::fillMenu);

    connect(m_newTab, &QAbstractButton::clicked, this, [this] { m_context.center->post(AppNotifications::newTab); });
    connect(m_context.workspace, &Workspace::tabsChanged, this, &TabStrip::rebuild);
    // A change of active tab needs the full pass too, because each item holds its own active flag.
    connect(m_context.workspace, &Workspace::activeIdChanged, this, &TabStrip::rebuild);
    connect(m_context.workspace, &Workspace::otherSetsChanged, this, &TabStrip::fillMenu);
    rebuild();
    fillMenu();
}

TabStrip::~TabStrip() = default;

QList<TabItem*> TabStrip::items() const
{
    QList<TabItem*> list;
    // The hash has no order, so the workspace's list supplies it.
    for (const Workspace::Tab& tab : m_context.workspace->tabs())
        if (TabItem* tabItem = m_items.value(tab.id))
            list.append(tabItem);
    return list;
}

void TabStrip::rebuild()
{
    const QList<Workspace::Tab>& tabs = m_context.workspace->tabs();
    const std::optional<QString>& active = m_context.workspace->activeId();
    QHash<QString, TabItem*> kept;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const Workspace::Tab& tab = tabs[i];
        const bool isActive = active == tab.id;
        // Taking each surviving item out of m_items means that what remains after the loop is
        // exactly the items whose tabs are gone.
        TabItem* tabItem = m_items.take(tab.id);
        if (tabItem) {
            tabItem->update(tab, i, isActive);
            // The item is lifted out and put back at its index, which also handles reordering.
            // Items not yet visited and the buttons shift right, so after the loop the tabs fill
            // positions 0 to size - 1 and the new-tab button follows.
            m_layout->removeWidget(tabItem);
        } else {
            tabItem = new TabItem(this, m_context.workspace, tab, i, isActive);
        }
        m_layout->insertWidget(int(i), tabItem, 0, Qt::AlignVCenter);
        tabItem->show();
        kept.insert(tab.id, tabItem);
    }
    // A closed tab's item may be inside its own drag or click handler: it goes on a later turn.
    for (TabItem* gone : std::as_const(m_items)) {
        m_layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // The new map is stored before the drag state is touched, as setDragging() walks m_items and
    // should meet only live tabs. If the dragged tab was closed meanwhile, the drag no longer has
    // a source and is cleared.
    m_items = kept;
    if (m_dragging && !m_items.contains(*m_dragging))
        setDragging(std::nullopt);

    if (tabs.size() != m_count) {
        // Before the first show the count is only recorded; showEvent() does the first load, so
        // building the strip does not start one.
        const bool first = !m_loadedOnce;
        m_count = tabs.size();
        // The list is read when the strip comes on screen, and again each time the count changes.
        if (!first)
            loadOtherSets();
    }
}

QMimeData* TabStrip::beginDrag(const QString& id)
{
    auto* data = new QMimeData;
    data->setText(id);
    // The pointer marks this payload as the strip's own. It is a guarded pointer because QDrag
    // owns the data and deletes it with itself, after which acceptsDrop() simply fails.
    m_ownDrag = data;
    setDragging(id);
    return data;
}

void TabStrip::endDrag()
{
    m_ownDrag = nullptr;
    setDragging(std::nullopt);
}

bool TabStrip::acceptsDrop(const QMimeData* data, const QString& id) const
{
    // Only the payload this strip made for its own drag counts: text from anywhere else, even
    // a tab id, never reorders tabs.
    return data && m_ownDrag && data == m_ownDrag.data() && TabDrop::validate(m_dragging, id);
}

bool TabStrip::performDrop(const QMimeData* data, const QString& id, bool after)
{
    // The check reads m_dragging, so it must come before the state is cleared, and the id is
    // copied for the same reason. An accepted drop implies that the copy holds a value.
    const bool accepted = acceptsDrop(data, id);
    const std::optional<QString> dragged = m_dragging;
    setDragging(std::nullopt);
    if (!accepted)
        return false;
    m_context.workspace->moveTab(*dragged, id, after);
    return true;
}

void TabStrip::setDragging(std::optional<QString> id)
{
    // A successful drop clears the state twice, here through performDrop() and again through
    // endDrag(); this check keeps the second from emitting the signal.
    if (m_dragging == id)
        return;
    m_dragging = std::move(id);
    for (TabItem* tabItem : std::as_const(m_items))
        tabItem->syncOpacity();
    Q_EMIT draggingChanged();
}

void TabStrip::setPulling(bool value)
{
    if (m_pulling == value)
        return;
    m_pulling = value;
    m_others->setText(symbolGlyph(value ? u"ellipsis" : u"square.on.square.dashed"));
    // Disabling the button matches the guard in takeTabs(), so one take runs at a time.
    m_others->setEnabled(!value);
    Q_EMIT pullingChanged();
}

void TabStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadedOnce) {
        // Later shows, such as after the window was hidden, do not load again; from then on a
        // changed tab count does.
        m_loadedOnce = true;
        loadOtherSets();
    }
}

void TabStrip::paintEvent(QPaintEvent*)
{
    const Tokens t = Theme::tokens();
    QPainter painter(this);
    painter.fillRect(rect(), t.panel);
    painter.fillRect(QRect(0, height() - 1, width(), 1), t.line);
}

void TabStrip::loadOtherSets()
{
    // The task object is dropped at once. A QCoro coroutine starts when called and runs on without
    // it, and the result arrives through otherSetsChanged.
    QCoro::Task<void> task = m_context.workspace->loadOtherSets();
}

QStringList TabStrip::otherDevicesEntries() const
{
    QStringList entries;
    for (const QAction* action : m_menu->actions())
        entries.append(action->text());
    return entries;
}

void TabStrip::fillMenu()
{
    m_menu->clear();
    const QList<Workspace::OtherSet>& sets = m_context.workspace->otherSets();
    if (sets.isEmpty()) {
        // An empty list still gets one disabled entry, so the menu opens with an explanation
        // rather than blank.
        QAction* none = m_menu->addAction(u"На других устройствах ничего не открыто"_s);
        none->setEnabled(false);
        return;
    }
    for (const Workspace::OtherSet& set : sets) {
        QAction* take =
            m_menu->addAction(u"Взять вкладки с %1 — %2"_s.arg(set.name, QString::number(set.count)));
        // The action keeps its own copy of the kind, since the workspace's list may be replaced
        // while the menu exists.
        const QString kind = set.kind;
        connect(take, &QAction::triggered, this, [this, kind] { takeTabs(kind); });
    }
}

void TabStrip::takeTabs(const QString& kind)
{
    if (m_pulling)
        return;
    setPulling(true);
    QCoro::Task<void> task = runTake(QPointer<TabStrip>(this), QPointer<Workspace>(m_context.workspace), kind);
}

// Static and with every argument by value, so the coroutine's frame owns what it uses across the
// wait. Both guarded pointers are tested because either object may go first; the busy state is
// lifted only if the strip still exists.
QCoro::Task<void> TabStrip::runTake(QPointer<TabStrip> self, QPointer<Workspace> workspace, QString kind)
{
    if (workspace) {
        QCoro::Task<int> taking = workspace->takeTabs(kind);
        co_await taking;
    }
    if (self)
        self->setPulling(false);
}

} // namespace zuvex
