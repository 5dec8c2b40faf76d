#pragma once

#include "App/Session/AgentsSheetText.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QStackedWidget;
class QToolButton;

namespace zuvex {

class AgentFeedView;
class AgentMapView;
class KitLabel;
class Preferences;
class SessionController;
class ZuvexButton;

//! The chat's sub-agents in a window-modal sheet: the map of agents at its root, and one feed
//! page per agent id of its path, each following that agent's rows live. It only reads the
//! controller, so closing it, even while rows stream in, changes nothing of the chat.
class AgentsSheet final : public QDialog
{
    Q_OBJECT

public:
    //! Starts at `path` (agent ids; empty: the map). `controller` and `preferences` are borrowed.
    AgentsSheet(SessionController* controller, QStringList path, Preferences* preferences, QWidget* parent = nullptr);
    ~AgentsSheet() override;

    //! Shows a fresh sheet for `route` over the window of `over` (its parent, so that it goes
    //! with the chat screen), after closing the one `current` holds; it is deleted once closed.
    static AgentsSheet* present(QPointer<AgentsSheet>& current, SessionController* controller, AgentsRoute route,
                                Preferences* preferences, QWidget* over);

    const AgentsRoute& route() const { return m_route; }
    const QStringList& path() const { return m_path.ids(); }
    //! The title of the page on screen.
    QString title() const;
    AgentMapView* map() const { return m_map; }
    //! The feed page on screen, or null at the map.
    AgentFeedView* feedPage() const;

    //! Opens an agent's feed above the page on screen.
    void push(const QString& agentId);
    //! Back to the page beneath; false at the map.
    bool back();
    //! The owner's name under user messages in the agents' feeds.
    void setOwnerName(const QString& name);

private:
    void addPage(const QString& agentId);
    void syncBar();

    QPointer<SessionController> m_controller;
    QPointer<Preferences> m_preferences;
    AgentsRoute m_route;
    AgentsPath m_path;
    QString m_owner;
    QToolButton* m_back;
    KitLabel* m_title;
    ZuvexButton* m_done;
    QStackedWidget* m_pages;
    AgentMapView* m_map;
};

} // namespace zuvex
