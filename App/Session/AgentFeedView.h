#pragma once

#include "App/Session/FeedLook.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace zuvex {

class AgentFeedModel;
class FeedView;
class Preferences;
class SessionController;

//! One sub-agent's page of the agents sheet: its header, its rows as they stream in and its
//! report, in a feed view of its own that follows the end while the user stays there.
class AgentFeedView final : public QWidget
{
    Q_OBJECT

public:
    //! `controller` and `preferences` are borrowed; `preferences` give the accent and text scale.
    AgentFeedView(SessionController* controller, QString agentId, Preferences* preferences,
                  QWidget* parent = nullptr);
    ~AgentFeedView() override;

    const QString& agentId() const;
    FeedView* view() const { return m_view; }
    AgentFeedModel* model() const { return m_model; }
    void setOwnerName(const QString& name);

Q_SIGNALS:
    //! A nested sub-agent's card was clicked.
    void open(const QString& agentId);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    FeedView* m_view;
    AgentFeedModel* m_model;
    QPointer<Preferences> m_preferences;
    QString m_owner;
};

} // namespace zuvex
