#pragma once

#include "App/Session/FeedLook.h"
#include "ZuvexCore/Support/Clock.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace zuvex {

class FeedView;
class Preferences;
class SessionFeed;
class SessionFeedModel;
class ToEndButton;

//! The live feed of one chat: the feed view over the chat's rows with its follow logic, and the
//! to-end button over its bottom trailing corner while the active screen does not follow.
class ChatFeed final : public QWidget
{
    Q_OBJECT

public:
    //! With `parentId` the feed of that sub-agent; `preferences` give the accent and text scale.
    //! Rows that come in a burst are shown at intervals timed on `clock`.
    ChatFeed(SessionFeed* feed, Preferences* preferences, std::optional<QString> parentId = std::nullopt,
             QWidget* parent = nullptr, Clock* clock = Clock::system());
    ~ChatFeed() override;

    FeedView* view() const { return m_view; }
    SessionFeedModel* model() const { return m_model; }
    ToEndButton* toEndButton() const { return m_toEnd; }

    //! Only the active screen shows the to-end button.
    void setActive(bool active);
    //! The owner's name under user messages without an author ("Вы" by default).
    void setOwnerName(const QString& name);
    //! One more jump to the end (a prompt was sent, the screen became active).
    void jump();

Q_SIGNALS:
    //! An agent card was clicked: open that sub-agent's feed.
    void openAgent(const QString& agentId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void placeButton();

    FeedView* m_view;
    SessionFeedModel* m_model;
    ToEndButton* m_toEnd;
    QPointer<Preferences> m_preferences;
    QString m_owner;
    bool m_active = true;
};

} // namespace zuvex
