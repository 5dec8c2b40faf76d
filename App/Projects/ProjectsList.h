#pragma once

#include "App/Projects/ProjectRoute.h"
#include "App/Projects/Reorderable.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class QPropertyAnimation;
class QVBoxLayout;

namespace zuvex {

class KitLabel;
class NavCard;
class Note;
class ProjectCard;
class RelayStore;
class Workspace;

//! The root of the sidebar: the console's projects as cards, "Новый проект", the archive shelf
//! and the store's last failure. Holds no copy of the projects: it redraws from the store.
class ProjectsList final : public QScrollArea
{
    Q_OBJECT

public:
    using Marker = ReorderMarker;

    //! Both are borrowed and outlive the list.
    ProjectsList(RelayStore* store, Workspace* workspace, QWidget* parent = nullptr);

    bool shelfOpen() const { return m_shelfOpen; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    ReorderState* reorderState() const { return m_reorder; }
    bool overShelf() const { return m_overShelf; }

    void startCreating();
    void createProject(const QString& typed);
    void startRename(const RelayProject& project);
    void saveRename(const RelayProject& project, const QString& typed);
    void toggleArchived(const RelayProject& project);
    void toggleShelf();
    void moveProject(const QString& dragged, const QString& target, bool after);
    bool dropOnShelf();

    //! The cards built so far, in order: those of the first screens; more as the list scrolls.
    QList<ProjectCard*> cardsInWork() const;
    QList<ProjectCard*> archivedCards() const;
    //! How many times a card was made or given other content since the list was made.
    int cardWrites() const { return m_cardWrites; }
    NavCard* shelfHeader() const;
    //! The text of the failure line; empty when none shows.
    QString errorText() const;

Q_SIGNALS:
    void routePushed(const zuvex::ProjectRoute& route);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Shelf;
    //! The cards of one section, built lazily: the first screens at once, the rest as they scroll
    //! into view, with room kept below for those not built yet.
    struct Column
    {
        QVBoxLayout* layout = nullptr;
        QWidget* room = nullptr;
        QHash<QString, ProjectCard*> cards;
        QList<QString> order; //!< the ids of the built cards, in the layout's order
        int limit = 0;        //!< how many cards may be built
        bool reorderable = false;
    };
    void scheduleSync();
    void sync();
    ProjectCard* makeCard(const RelayProject& project, bool reorderable);
    void showMenu(ProjectCard* card, const QPoint& at);
    void placeCards(Column& column, const QList<RelayProject>& projects);
    //! Lets a column build more cards when its room below the built ones comes into view.
    void growIntoView();
    void setOverShelf(bool over);
    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    bool m_shelfOpen = false;
    QString m_newName;
    QString m_query;
    ReorderState* m_reorder;
    bool m_overShelf = false;
    bool m_syncPending = false;
    //! The open tabs' questions and requests, whose changes redraw the waiting chips.
    QList<QMetaObject::Connection> m_tabLinks;

    Column m_work;
    Column m_archive;
    int m_cardWrites = 0;
    Shelf* m_shelf;
    KitLabel* m_shelfCount;
    KitLabel* m_shelfChevron;
    Note* m_emptyShelf;
    QWidget* m_shelfBody;
    QPropertyAnimation* m_shelfMotion;
    Note* m_error;
};

} // namespace zuvex
