/*
 * Draws one tab and turns mouse input into selecting, closing or dragging it. The tab's data is a
 * copy handed in by the strip, which calls update() whenever the workspace changes; clicks go
 * straight to the workspace, whose signals then come back through the strip. The drag state lives
 * in the strip, so the item asks it whether to look dimmed and whether a drop is acceptable. Only
 * the session state bypasses the strip, through a direct link to the controller's feed.
 */
#include "App/Shell/TabItem.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/StateDot.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Shell/TabDrop.h"
#include "App/Shell/TabStrip.h"
#include "App/Kit/ToolTip.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// A page tab to screen readers, selected while it is the active tab.
class TabItemAccessible final : public QAccessibleWidget
{
public:
    explicit TabItemAccessible(TabItem* item) : QAccessibleWidget(item, QAccessible::PageTab) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // The selected flag is read from the item at each query, so it needs no copy kept in step
        // here.
        s.selected = static_cast<TabItem*>(widget())->active();
        return s;
    }
};

QAccessibleInterface* tabItemAccessible(const QString& className, QObject* object)
{
    // Qt asks factories again with each base class name of an object, so the exact name is matched
    // as well as the type.
    if (auto* item = qobject_cast<TabItem*>(object); item && className == QLatin1String("zuvex::TabItem"))
        return new TabItemAccessible(item);
    return nullptr;
}

} // namespace

TabItem::TabItem(TabStrip* strip, Workspace* workspace, Workspace::Tab tab, qsizetype index, bool active)
    : QWidget(nullptr), m_strip(strip), m_workspace(workspace), m_tab(std::move(tab)), m_index(index),
      m_active(active), m_dot(new StateDot(SessionState::idle, this)), m_project(new KitLabel(QString(), QFont(), KitLabel::Ink::tertiary, this)),
      m_title(new KitLabel(QString(), QFont(), KitLabel::Ink::primary, this)), m_hint(new QLabel(this)),
      m_close(new SymbolButton(symbolGlyph(u"xmark"), u"Закрыть вкладку  Ctrl+W — работа на сервере продолжится"_s, 16,
                               this))
{
    // The static initialiser runs once per process, so the factory is installed with the first tab
    // and not again for later ones. The comma expression merely gives the variable a value.
    static const bool accessible = (QAccessible::installFactory(&tabItemAccessible), true);
    Q_UNUSED(accessible);
    setObjectName(u"tab:"_s + m_tab.id);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(rowHeight);
    setMaximumWidth(widest);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_dot->setObjectName(u"stateDot"_s);
    QFont projectFont = Theme::font(9.5);
    projectFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_project->setFont(projectFont);
    m_title->setFont(Theme::font(Theme::calloutSize, QFont::Medium));
    // Both lines end in "…" at the width the tab leaves them, whatever that width is.
    m_title->setObjectName(u"tabTitle"_s);
    m_title->setMaxLines(1);
    m_project->setMaxLines(1);
    m_hint->setFont(Theme::monospace(10));
    m_close->setGlyph(symbolGlyph(u"xmark"), 9, true);
    m_close->setAccessibleName(u"Закрыть вкладку"_s);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    text->addWidget(m_project);
    text->addWidget(m_title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(8);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addLayout(text, 1);
    row->addWidget(m_hint, 0, Qt::AlignVCenter);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_workspace)
            m_workspace->close(m_tab.id);
    });
    refreshTexts();
    followState();
    Look::follow(this, [this] {
        Theme::setTextColor(m_project, Theme::tokens().tertiary);
        Theme::setTextColor(m_hint, Theme::tokens().tertiary);
    });
}

void TabItem::followState()
{
    // The old link goes first, otherwise a replaced controller's feed would go on driving the dot.
    // On the first call the connection is empty and this does nothing. A tab without a controller
    // keeps the dot as it was.
    disconnect(m_stateLink);
    if (!m_tab.controller)
        return;
    m_dot->setState(m_tab.controller->state());
    // The item holds its tab's controller, so the feed outlives the link.
    m_stateLink = connect(m_tab.controller->feed(), &SessionFeed::stateChanged, this, [this] {
        if (m_tab.controller)
            m_dot->setState(m_tab.controller->state());
    });
}

QString TabItem::hintFor(qsizetype index)
{
    // Index 0 gives "Ctrl+1" and index 8 gives "Ctrl+9"; index 9 or a negative one gives an empty
    // string, which makes refreshTexts() hide the label.
    return index >= 0 && index < 9 ? u"Ctrl+"_s + QString::number(index + 1) : QString();
}

QString TabItem::hint() const
{
    return hintFor(m_index);
}

QString TabItem::projectLine() const
{
    // This is the label's text, so it comes back in upper case, while titleLine() returns the
    // title as the tab holds it.
    return m_project->text();
}

QString TabItem::titleLine() const
{
    return m_tab.title;
}

double TabItem::opacity() const
{
    return m_strip->dragging() == m_tab.id ? 0.45 : 1.0;
}

void TabItem::update(const Workspace::Tab& tab, qsizetype index, bool active)
{
    // Both comparisons have to be made before m_tab and m_active are overwritten below. The state
    // link is rebuilt only when the controller itself changed.
    const bool sameController = m_tab.controller == tab.controller;
    const bool wasActive = m_active;
    m_tab = tab;
    m_index = index;
    m_active = active;
    refreshTexts();
    if (!sameController)
        followState();
    // Screen readers are told only of a real change of selection, since the strip calls this for
    // every kept tab on each rebuild. The event names the flag that changed; the new value is read
    // through state().
    if (wasActive != m_active && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    // The qualified name is needed because this class's own update() hides the repaint method.
    QWidget::update();
}

void TabItem::refreshTexts()
{
    // Without a workspace the project name stored in the tab serves instead. Only the label is put
    // in upper case; the tooltip and the accessible name keep the original spelling.
    const QString project = m_workspace ? m_workspace->projectName(m_tab) : m_tab.projectName;
    m_project->setText(project.toUpper());
    m_title->setText(m_tab.title);
    m_hint->setText(hint());
    m_hint->setVisible(!hint().isEmpty());
    setToolTip(plainToolTip(project + u" · "_s + m_tab.title));
    setAccessibleName(project + u" · "_s + m_tab.title);
    // The close button stays visible on every tab but is faint unless the tab is active or
    // hovered. setHover() repeats this rule, so the two must change together.
    m_close->setOpacity(m_active || m_hover ? 1.0 : 0.4);
}

void TabItem::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    m_close->setOpacity(m_active || m_hover ? 1.0 : 0.4);
    QWidget::update();
}

void TabItem::paintEvent(QPaintEvent*)
{
    const Tokens t = Theme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel outline on whole pixels, so it is neither blurred
    // nor cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    if (m_active)
        painter.fillPath(shape, withOpacity(t.primary, 0.11));
    else if (m_hover)
        painter.fillPath(shape, withOpacity(t.primary, 0.06));
    if (m_active) {
        painter.setPen(QPen(withOpacity(t.primary, 0.13), 1));
        painter.drawPath(shape);
    }
}

void TabItem::syncOpacity()
{
    const double value = opacity();
    if (value >= 1) {
        // Qt deletes the installed effect when another one or null is set, so neither branch has
        // to free the previous one.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(value);
    setGraphicsEffect(effect);
}

void TabItem::enterEvent(QEnterEvent* event)
{
    setHover(true);
    QWidget::enterEvent(event);
}

void TabItem::leaveEvent(QEvent* event)
{
    setHover(false);
    QWidget::leaveEvent(event);
}

void TabItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press is only remembered here. Selection waits for the release, so that starting a drag
    // does not switch tabs.
    m_pressedAt = event->position().toPoint();
    event->accept();
}

void TabItem::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both axes: with a threshold of 10, moving 6 across and 3 down
    // gives 9 and is still a click.
    if ((event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // From here the gesture is a drag, so a later release must not be taken for a click.
    m_pressedAt.reset();
    // exec() runs an event loop in which tabs may be closed or the strip destroyed. The guarded
    // pointer is a local so that nothing after exec() has to read this item's members.
    QPointer<TabStrip> strip(m_strip);
    auto* drag = new QDrag(this);
    drag->setMimeData(m_strip->beginDrag(m_tab.id));
    drag->setPixmap(grab());
    drag->setHotSpot(event->position().toPoint());
    drag->exec(Qt::MoveAction);
    // However the drag ended (dropped elsewhere, on itself, cancelled), nothing stays dimmed.
    if (strip)
        strip->endDrag();
}

void TabItem::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only when the press began here, did not become a drag, and the release is
    // still inside the tab. Sliding off before letting go cancels it.
    if (event->button() == Qt::LeftButton && m_pressedAt && rect().contains(event->position().toPoint())) {
        m_pressedAt.reset();
        if (m_workspace)
            m_workspace->select(m_tab.id);
        return;
    }
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}

bool TabItem::acceptsDrop(const QDropEvent* event) const
{
    return m_strip->acceptsDrop(event->mimeData(), m_tab.id);
}

void TabItem::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TabItem::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TabItem::dropEvent(QDropEvent* event)
{
    // The drop point picks the side: on a tab 200 wide, x = 100 places the dragged tab before this
    // one and x = 101 after it.
    const bool after = TabDrop::after(event->position().x(), width());
    if (m_strip->performDrop(event->mimeData(), m_tab.id, after)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace zuvex
