#pragma once

#include "ZuvexCore/Live/SubagentRun.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

class QVBoxLayout;

namespace zuvex {

class KitLabel;
class PulseDot;
class SessionController;

//! The chat's own row on the agents map: whether its agent works, its model and context use.
class MainAgentRow final : public QWidget
{
    Q_OBJECT

public:
    explicit MainAgentRow(QWidget* parent = nullptr);

    void setState(bool working, const QString& text);
    bool working() const { return m_working; }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeDot();

    PulseDot* m_dot;
    bool m_working = false;
    QString m_text;
};

//! One sub-agent on the map, indented by its depth under a tree line; a click opens its feed.
class AgentMapRow final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AgentMapRow(const SubagentRun& run, QWidget* parent = nullptr);

    const SubagentRun& run() const { return m_run; }
    void setRun(const SubagentRun& run);
    //! Judges the run anew at the current time (a live clock tick).
    void tick();

    //! The card's rectangle, right of the indent.
    QRectF card() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void restyle();
    qreal lineHeight() const;

    SubagentRun m_run;
    PulseDot* m_dot;
};

//! The root page of the agents sheet: a header that counts the sub-agents, the chat's own row
//! and one row per sub-agent in the order they were started.
class AgentMapView final : public QScrollArea
{
    Q_OBJECT

public:
    //! `controller` is borrowed.
    explicit AgentMapView(SessionController* controller, QWidget* parent = nullptr);

    QString headerText() const;
    MainAgentRow* mainRow() const { return m_main; }
    //! The sub-agent rows in the order of the chat's runs.
    QList<AgentMapRow*> rows() const;
    //! Whether the one-second clock of live figures runs (only while some run works).
    bool ticking() const { return m_tick.isActive(); }

Q_SIGNALS:
    void open(const QString& agentId);

private:
    void sync();
    void syncMain();
    void onTick();

    QPointer<SessionController> m_controller;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    KitLabel* m_header;
    MainAgentRow* m_main;
    QHash<QString, AgentMapRow*> m_rows;
    QTimer m_tick;
};

} // namespace zuvex
