/*
 * Shows the projects as cards in two columns, those in work and the archive shelf, and turns
 * clicks, menus, prompts and drags into store operations. Changes come back as signals:
 * scheduleSync() gathers them and sync() compares the store with the cards on screen and updates
 * what differs. Long lists are built in portions, with an empty widget holding the height of the
 * rest until growIntoView() raises the limit. Dragging is shared through m_reorder, which links
 * the cards to the shelf. Closing the shelf keeps its cards until the animation ends, so its order
 * of steps matters.
 */
#include "App/Projects/ProjectsList.h"


#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/Note.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Projects/NavCard.h"
#include "App/Projects/ProjectCard.h"
#include "App/Projects/ProjectsListLogic.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QDragEnterEvent>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Cards built at once, more than any window shows, and how many more each time the room kept for
// the rest comes into view.
constexpr int kFirstCards = 40;
constexpr int kMoreCards = 40;

const QString kShelfHelp = u"Место для того, что сейчас не в работе. Проект уходит с первого экрана, но остаётся "
                           u"целым: папка, разговоры и история на месте. Убрать и вернуть — через меню карточки."_s;

//! Starts a store operation that reports through the store; nothing waits for it.
void run(QCoro::Task<void> task)
{
    // A QCoro task goes on running after its handle is destroyed, so letting it go here does not
    // cancel the operation.
    Q_UNUSED(task);
}

} // namespace

namespace {

// The shelf's spring: response 0.5 s, damping fraction 0.85, settled after 0.6 s.
constexpr double kSpringResponse = 0.5;
constexpr double kSpringDamping = 0.85;
constexpr double kSpringSettle = 0.6;

// Step response of an underdamped spring, mapping progress 0 to 1 onto 0 to 0.6 s. With the values
// above, omega is about 12.57, decay 10.68 and damped 6.62. The result starts at 0, peaks near
// 1.006 at about 0.47 s and is about 1.003 at the end, so it goes slightly past the target.
double springProgress(double progress)
{
    const double omega = 2 * M_PI / kSpringResponse;
    const double decay = kSpringDamping * omega;
    const double damped = omega * std::sqrt(1 - kSpringDamping * kSpringDamping);
    const double t = progress * kSpringSettle;
    return 1 - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

} // namespace

//! The archive shelf's header: a dashed button that also takes a card dropped on it.
class ProjectsList::Shelf final : public NavCard
{
public:
    using NavCard::NavCard;
    // Written by setOverShelf(), which also asks for the repaint.
    bool over = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        NavCard::paintEvent(event);
        if (!over)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::tokens().accent, 2));
        // Drawn inset by 1 so that the pen, 2 wide, stays inside the widget and is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
};

ProjectsList::ProjectsList(RelayStore* store, Workspace* workspace, QWidget* parent)
    : QScrollArea(parent), m_store(store), m_workspace(workspace), m_reorder(new ReorderState(this))
{
    setObjectName(u"projectsList"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards take the focus; the list itself is no stop of its own, which would show nothing.
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* heading = new KitLabel(u"Проекты"_s, Theme::font(15, QFont::DemiBold));
    heading->setContentsMargins(0, 2, 0, 4);
    layout->addWidget(heading);

    // The room widget is the last item of its column and stays there: placeCards() inserts cards
    // just before it, and it stands in for the projects that have no card yet.
    for (Column* c : {&m_work, &m_archive}) {
        c->layout = new QVBoxLayout;
        c->layout->setSpacing(8);
        c->room = new QWidget;
        c->room->hide();
        c->layout->addWidget(c->room);
        c->limit = kFirstCards;
    }
    m_work.reorderable = true;
    layout->addLayout(m_work.layout);

    auto* create = new NavCard;
    create->setObjectName(u"newProjectButton"_s);
    create->setLook(NavCard::Look::dashed);
    create->setAccessibleName(u"Новый проект"_s);
    create->setMinimumHeight(32);
    auto* createRow = new QHBoxLayout(create);
    createRow->setContentsMargins(12, 6, 12, 6);
    createRow->setSpacing(6);
    createRow->addStretch();
    createRow->addWidget(new KitLabel(symbolGlyph(u"plus"), symbolFont(14), KitLabel::Ink::accentInk));
    createRow->addWidget(new KitLabel(u"Новый проект"_s, Theme::font(Theme::calloutSize, QFont::Medium),
                                      KitLabel::Ink::accentInk));
    createRow->addStretch();
    connect(create, &NavCard::clicked, this, &ProjectsList::startCreating);
    layout->addWidget(create);

    m_shelf = new Shelf;
    m_shelf->setObjectName(u"archiveShelf"_s);
    m_shelf->setLook(NavCard::Look::dashed);
    m_shelf->setAccessibleName(u"Архивные проекты"_s);
    m_shelf->setFixedHeight(38);
    m_shelf->setAcceptDrops(true);
    // The shelf has no drag handlers of its own; eventFilter() below handles them for it.
    m_shelf->installEventFilter(this);
    auto* shelfRow = new QHBoxLayout(m_shelf);
    shelfRow->setContentsMargins(12, 0, 12, 0);
    shelfRow->setSpacing(9);
    shelfRow->addWidget(new KitLabel(symbolGlyph(u"archivebox"), symbolFont(14), KitLabel::Ink::secondary));
    shelfRow->addWidget(new KitLabel(u"Архивные проекты"_s, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary));
    shelfRow->addWidget(new HelpMark(u"Архивные проекты"_s, kShelfHelp));
    shelfRow->addStretch();
    m_shelfCount = new KitLabel(u"0"_s, Theme::font(Theme::calloutSize), KitLabel::Ink::tertiary);
    m_shelfCount->setObjectName(u"shelfCount"_s);
    shelfRow->addWidget(m_shelfCount);
    m_shelfChevron = new KitLabel(symbolGlyph(u"chevron.right"), symbolFont(Theme::captionSize + 2),
                                  KitLabel::Ink::secondary);
    shelfRow->addWidget(m_shelfChevron);
    for (QLabel* label : m_shelf->findChildren<QLabel*>())
        label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    connect(m_shelf, &NavCard::clicked, this, &ProjectsList::toggleShelf);
    auto* shelfSpace = new QVBoxLayout;
    shelfSpace->setContentsMargins(0, 4, 0, 0);
    shelfSpace->addWidget(m_shelf);
    layout->addLayout(shelfSpace);

    // What the shelf shows grows and shrinks in a spring; closed, it takes no height.
    m_shelfBody = new QWidget;
    m_shelfBody->setObjectName(u"shelfBody"_s);
    auto* shelfBody = new QVBoxLayout(m_shelfBody);
    shelfBody->setContentsMargins(0, 0, 0, 0);
    shelfBody->setSpacing(8);
    shelfBody->addLayout(m_archive.layout);
    m_emptyShelf = new Note(u"Пусто. Уберите сюда проект, который сейчас не в работе, — через меню карточки."_s);
    m_emptyShelf->setObjectName(u"emptyShelfNote"_s);
    shelfBody->addWidget(m_emptyShelf);
    m_shelfBody->setMaximumHeight(0);
    layout->addWidget(m_shelfBody);
    // The maximum height is animated, so the layout squeezes the body while its contents keep
    // their own sizes.
    m_shelfMotion = new QPropertyAnimation(m_shelfBody, "maximumHeight", this);
    QEasingCurve spring;
    spring.setCustomType(&springProgress);
    m_shelfMotion->setEasingCurve(spring);
    m_shelfMotion->setDuration(int(kSpringSettle * 1000));
    // Once open, the cap is lifted so that the body can grow with later cards or wrapped chips.
    // Once closed, sync() runs with m_shelfOpen false and removes the archived cards, which were
    // kept visible while the body shrank.
    connect(m_shelfMotion, &QPropertyAnimation::finished, this, [this] {
        if (m_shelfOpen)
            m_shelfBody->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            sync();
    });

    m_error = new Note(QString());
    m_error->setObjectName(u"storeError"_s);
    layout->addWidget(m_error);
    layout->addStretch();
    setWidget(column);

    // The refresh action: the projects again.
    auto* refresh = new QShortcut(pageRefreshKey(), this);
    connect(refresh, &QShortcut::activated, this, [this] {
        if (m_store)
            run(m_store->refresh());
    });
    // Scrolling moves the room into reach, and so can a resize or a change in content, which shows
    // up as a new range.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ProjectsList::growIntoView);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ProjectsList::growIntoView);
    connect(store, &RelayStore::projectsChanged, this, &ProjectsList::scheduleSync);
    connect(store, &RelayStore::lastErrorChanged, this, &ProjectsList::scheduleSync);
    connect(workspace, &Workspace::tabsChanged, this, &ProjectsList::scheduleSync);
    sync();
}

void ProjectsList::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    // Whether cards can be dragged depends on the query: they are made again.
    m_query = query;
    // Archived cards are left alone, as they are never draggable.
    for (ProjectCard* card : std::as_const(m_work.cards)) {
        m_work.layout->removeWidget(card);
        card->deleteLater();
    }
    m_work.cards.clear();
    // The order must be emptied along with the cards. If the new query gave the same order,
    // placeCards() would otherwise take the layout as up to date and never insert the new cards.
    m_work.order.clear();
    sync();
}

void ProjectsList::scheduleSync()
{
    // Coalesced and after the current event: a drop's own handler may have started the change.
    if (m_syncPending)
        return;
    m_syncPending = true;
    // Several signals within one event lead to a single sync. The flag is cleared before sync()
    // runs, so a change reported during it schedules another pass.
    QTimer::singleShot(0, this, [this] {
        m_syncPending = false;
        sync();
    });
}

// The click handler keeps the id by value, while the menu handler keeps the card and reads its
// current project when asked. Whether dragging is enabled is fixed here from the query, which is
// why setQuery() discards these cards.
ProjectCard* ProjectsList::makeCard(const RelayProject& project, bool reorderable)
{
    auto* card = new ProjectCard;
    const QString id = project.id;
    connect(card, &NavCard::clicked, this, [this, id] { Q_EMIT routePushed(ProjectRoute::project(id)); });
    connect(card, &NavCard::menuRequested, this, [this, card](const QPoint& at) { showMenu(card, at); });
    if (reorderable)
        new Reorderable(u"project"_s, id, m_reorder, ProjectsListLogic::reorderEnabled(m_query),
                        [this, id](const QString& dragged, bool after) { moveProject(dragged, id, after); }, card);
    return card;
}

// Brings one column in line with the given projects, in three steps: reuse or make the cards,
// discard those no longer wanted, then correct the order in the layout. The room below is sized
// last, because its estimate needs a card that has been filled.
void ProjectsList::placeCards(Column& column, const QList<RelayProject>& projects)
{
    const QList<Workspace::Tab> tabs = m_workspace ? m_workspace->tabs() : QList<Workspace::Tab>();
    const qsizetype built = std::min<qsizetype>(projects.size(), column.limit);
    QHash<QString, ProjectCard*> kept;
    kept.reserve(built);
    QList<QString> order;
    order.reserve(built);
    for (qsizetype i = 0; i < built; ++i) {
        const RelayProject& p = projects.at(i);
        const QList<ProjectsListLogic::ChipSpec> chips =
            ProjectsListLogic::chips(p, ProjectsListLogic::waitingTabs(p.id, tabs));
        const bool selected = ProjectsListLogic::hasOpenTab(p.id, tabs);
        // Taking a card out of the map marks it as still wanted; what is left in the map after the
        // loop is removed.
        ProjectCard* card = column.cards.take(p.id);
        // A card that shows this already is left alone: a redraw of an unchanged list builds nothing.
        if (!card || card->project() != p || card->chips() != chips || card->selected() != selected) {
            if (!card)
                card = makeCard(p, column.reorderable);
            card->show(p, chips, selected);
            ++m_cardWrites;
        }
        kept.insert(p.id, card);
        order.append(p.id);
    }
    // A card whose drag may still be running is only hidden now and deleted later.
    for (ProjectCard* gone : std::as_const(column.cards)) {
        column.layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    column.cards = std::move(kept);
    if (order != column.order) {
        // True when the new order merely adds to the end of the old one. From [a, b] to [a, b, c]
        // just c is inserted; [b, a] or [a, c] makes the layout be filled again from the start.
        const bool grown = order.size() > column.order.size()
                           && std::equal(column.order.cbegin(), column.order.cend(), order.cbegin());
        // All out and back in one pass: moving cards one by one would cost the whole list each time.
        if (!grown) {
            // takeAt() hands over the layout item, and deleting it leaves the widget alive. The
            // room is taken out too, so it goes back first and the cards are then inserted ahead
            // of it.
            while (QLayoutItem* item = column.layout->takeAt(column.layout->count() - 1))
                delete item;
            column.layout->addWidget(column.room);
        }
        for (qsizetype i = grown ? column.order.size() : 0; i < order.size(); ++i) {
            ProjectCard* card = column.cards.value(order.at(i));
            column.layout->insertWidget(column.layout->count() - 1, card);
            // Qualified because ProjectCard::show() with its three parameters hides the one
            // inherited from QWidget.
            card->QWidget::show();
        }
        column.order = std::move(order);
    }
    // The cards not built yet keep their room, so the scroll bar shows the whole list.
    const qsizetype unbuilt = projects.size() - built;
    if (unbuilt > 0) {
        // The last built card stands for the rest. With 100 projects, 40 built, a card height of
        // 60 and spacing 8, the room is 60 * 68 = 4080 high. The product is taken in 64 bits and
        // capped, since a widget cannot be higher than QWIDGETSIZE_MAX.
        const int estimate = column.order.isEmpty() ? 60 : column.cards.value(column.order.last())->sizeHint().height();
        column.room->setFixedHeight(int(std::min<qint64>(qint64(unbuilt) * (estimate + column.layout->spacing()),
                                                         QWIDGETSIZE_MAX)));
    }
    column.room->setVisible(unbuilt > 0);
}

void ProjectsList::growIntoView()
{
    // Where the room is now, not where the last layout left it.
    widget()->layout()->activate();
    // With a viewport 600 high, a room whose top is less than 1200 below the viewport's top asks
    // for more cards.
    const int screen = viewport()->height();
    for (Column* column : {&m_work, &m_archive}) {
        if (!column->room->isVisible())
            continue;
        // The room's top within a screen below what is shown: more cards, in steps, each after an event.
        if (column->room->mapTo(viewport(), QPoint(0, 0)).y() < 2 * screen) {
            // Counted from the cards that exist, not from the old limit, so several calls before
            // the next sync still give the same step, such as 40 to 80. sync() then calls this
            // function again, until the room is out of reach or no longer needed.
            column->limit = column->cards.size() + kMoreCards;
            scheduleSync();
        }
    }
}

// Brings the whole list in line with the store, the open tabs and the query. It can be called at
// any time: cards that already show the right facts are not written again.
void ProjectsList::sync()
{
    if (!m_store)
        return;
    // The links to the tabs' feeds are dropped and made afresh, so a feed is not connected twice
    // and closed tabs stop causing syncs. The feeds matter because a waiting question or
    // permission can change a project's chips.
    for (const QMetaObject::Connection& link : std::as_const(m_tabLinks))
        disconnect(link);
    m_tabLinks.clear();
    if (m_workspace)
        for (const Workspace::Tab& tab : m_workspace->tabs())
            if (tab.controller) {
                SessionFeed* feed = tab.controller->feed();
                m_tabLinks.append(connect(feed, &SessionFeed::pendingQuestionChanged, this, &ProjectsList::scheduleSync));
                m_tabLinks.append(
                    connect(feed, &SessionFeed::pendingPermissionsChanged, this, &ProjectsList::scheduleSync));
            }
    const ProjectsListLogic::Sections sections = ProjectsListLogic::sections(m_store->projects(), m_query);
    placeCards(m_work, sections.inWork);
    // A closed shelf is given an empty list, so its cards are removed and cost nothing. The count
    // below still comes from the full section.
    placeCards(m_archive, m_shelfOpen ? sections.archived : QList<RelayProject>());
    m_shelfCount->setText(QString::number(sections.archived.size()));
    m_shelfChevron->setText(m_shelfOpen ? symbolGlyph(u"chevron.down") : symbolGlyph(u"chevron.right"));
    m_emptyShelf->setVisible(m_shelfOpen && sections.archived.isEmpty());
    const std::optional<QString>& error = m_store->lastError();
    m_error->setText(error.value_or(QString()));
    m_error->setTint(KitLabel::Ink::danger);
    m_error->setVisible(error.has_value());
    // New cards may leave the room still in view; the scroll bar need not move for that.
    QTimer::singleShot(0, this, &ProjectsList::growIntoView);
}

// Read from the layout because the cards' hash has no order; the cast skips the room widget.
QList<ProjectCard*> ProjectsList::cardsInWork() const
{
    QList<ProjectCard*> out;
    for (int i = 0; i < m_work.layout->count(); ++i)
        if (auto* card = qobject_cast<ProjectCard*>(m_work.layout->itemAt(i)->widget()))
            out.append(card);
    return out;
}

// Empty while the shelf is closed, apart from the time it takes to shrink.
QList<ProjectCard*> ProjectsList::archivedCards() const
{
    QList<ProjectCard*> out;
    for (int i = 0; i < m_archive.layout->count(); ++i)
        if (auto* card = qobject_cast<ProjectCard*>(m_archive.layout->itemAt(i)->widget()))
            out.append(card);
    return out;
}

NavCard* ProjectsList::shelfHeader() const
{
    return m_shelf;
}

QString ProjectsList::errorText() const
{
    // isVisibleTo() tells whether the note would show if the list did, so the text is also
    // returned while the window is hidden.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void ProjectsList::showMenu(ProjectCard* card, const QPoint& at)
{
    // A copy, since the card may be rewritten or deleted while the menu is open. The actions
    // therefore work on the project as it was when the menu appeared.
    const RelayProject project = card->project();
    auto* menu = new QMenu(this);
    menu->setObjectName(u"projectMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(u"Переименовать…"_s, this, [this, project] { startRename(project); });
    menu->addAction(project.archived ? u"Вернуть в работу"_s : u"Убрать в архив"_s, this,
                    [this, project] { toggleArchived(project); });
    menu->popup(card->mapToGlobal(at));
}

void ProjectsList::startCreating()
{
    m_newName.clear();
    auto* prompt = new NamePrompt(u"Новый проект"_s, m_newName, u"Завести"_s,
                                  u"Папка заведётся в рабочем каталоге сервера. Название может быть любым — путь "
                                  u"соберётся из него латиницей."_s,
                                  this);
    // Follows the typing, so m_newName holds the current text while the prompt is open.
    connect(prompt->field(), &QLineEdit::textChanged, this, [this](const QString& text) { m_newName = text; });
    connect(prompt, &NamePrompt::submitted, this, &ProjectsList::createProject);
    prompt->open();
}

void ProjectsList::createProject(const QString& typed)
{
    if (m_store)
        run(m_store->createProject(ProjectsListLogic::newProjectName(typed)));
}

void ProjectsList::startRename(const RelayProject& project)
{
    auto* prompt = new NamePrompt(u"Переименовать проект"_s, project.name, u"Сохранить"_s,
                                  u"Меняется только название в списках — папка на сервере остаётся прежней."_s, this);
    connect(prompt, &NamePrompt::submitted, this,
            [this, project](const QString& typed) { saveRename(project, typed); });
    prompt->open();
}

void ProjectsList::saveRename(const RelayProject& project, const QString& typed)
{
    // No name comes back when there is nothing to rename, and then no request is sent.
    const std::optional<QString> name = ProjectsListLogic::renameTo(typed, project.name);
    if (name && m_store)
        run(m_store->renameProject(project, *name));
}

void ProjectsList::toggleArchived(const RelayProject& project)
{
    if (m_store)
        run(m_store->archiveProject(project, !project.archived));
}

// Can be called in the middle of an animation: the new one starts from the height reached so far,
// so the shelf reverses without a jump.
void ProjectsList::toggleShelf()
{
    m_shelfOpen = !m_shelfOpen;
    // Opening places the archived cards before the body grows; closing keeps them until it has
    // shrunk.
    if (m_shelfOpen)
        sync();
    // Stopping midway does not emit finished, so the handler for the interrupted direction does
    // not run.
    m_shelfMotion->stop();
    // The actual height, not the maximum, which is QWIDGETSIZE_MAX once the shelf has fully opened
    // and would make a useless start value.
    const int from = m_shelfBody->height();
    int to = 0;
    if (m_shelfOpen) {
        QLayout* body = m_shelfBody->layout();
        // The cards were placed just now, so the layout must be brought up to date before it is
        // measured. Chips wrap, so the height is asked for at the body's real width where the
        // layout supports that.
        body->activate();
        to = body->hasHeightForWidth() ? body->heightForWidth(m_shelfBody->width()) : body->sizeHint().height();
    }
    m_shelfMotion->setStartValue(from);
    m_shelfMotion->setEndValue(to);
    m_shelfMotion->start();
}

void ProjectsList::moveProject(const QString& dragged, const QString& target, bool after)
{
    if (!m_store)
        return;
    // The order is worked out from the store's full list, not from the cards, which may cover just
    // a part of it. Without a result nothing is saved.
    if (const std::optional<QList<QString>> order =
            ProjectsListLogic::movedOrder(m_store->projects(), dragged, target, after))
        run(m_store->saveProjectOrder(*order));
}

// Returns true when an archive request was started, which the caller uses to accept or refuse the
// drop.
bool ProjectsList::dropOnShelf()
{
    const std::optional<QString> dragged = m_reorder->dragging();
    if (!dragged || !m_store)
        return false;
    // The drag state is copied and cleared before the request, so the marker is gone whether or
    // not the project is found.
    m_reorder->setDragging(std::nullopt);
    m_reorder->setMarker(std::nullopt);
    // The drag carries just an id, and the store call needs the whole project. One that has left
    // the list during the drag gives false.
    for (const RelayProject& p : m_store->projects())
        if (p.id == *dragged) {
            run(m_store->archiveProject(p, true));
            return true;
        }
    return false;
}

// Drag moves arrive in a stream, so the shelf is repainted just when the state flips.
void ProjectsList::setOverShelf(bool over)
{
    if (m_overShelf != over) {
        m_overShelf = over;
        m_shelf->over = over;
        m_shelf->update();
    }
}

bool ProjectsList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_shelf)
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Both must be
        // answered, because acceptance is decided again as the pointer moves.
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Only a card of this list; a text from elsewhere is refused.
        if (m_reorder->isOwnDrag(e->mimeData()) && m_reorder->dragging()) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
            setOverShelf(true);
        } else {
            e->ignore();
        }
        // Returning true keeps the event from the shelf's own handling, refused drags included.
        return true;
    }
    case QEvent::DragLeave:
        setOverShelf(false);
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // A drop is not followed by DragLeave, so the highlight has to be taken off here.
        setOverShelf(false);
        // The origin is tested first, so a drop from elsewhere never reaches dropOnShelf() and
        // archives nothing.
        if (m_reorder->isOwnDrag(e->mimeData()) && dropOnShelf()) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

} // namespace zuvex
