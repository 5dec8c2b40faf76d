#pragma once

#include "ZuvexCore/Cabinet/BoardCard.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class QStackedWidget;

namespace zuvex {

class KitLabel;
class RelayStore;
class ZuvexButton;

//! The assistant's board: cards in three buckets, to add, mark done, move and delete. Every change
//! edits the list, sends it whole and reads it again. Changes are possible only while the last
//! read succeeded, so a list that failed to load is never sent over the real board.
class BoardPart final : public QWidget
{
    Q_OBJECT

public:
    //! `store` is borrowed.
    explicit BoardPart(RelayStore* store, QWidget* parent = nullptr);

    const QList<BoardCard>& cards() const { return m_cards; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& loadFailure() const { return m_loadFailure; }

    void askCard();
    void add(const QString& typed);
    void toggleDone(const BoardCard& card);
    void move(const BoardCard& card, const QString& bucket);
    void remove(const BoardCard& card);

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runLoad(QPointer<BoardPart> self);
    static QCoro::Task<void> runSave(QPointer<BoardPart> self);
    void save();
    void refresh();
    void rebuild();

    QPointer<RelayStore> m_store;
    QList<BoardCard> m_cards;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_started = false;
    std::optional<QString> m_loadFailure;

    ZuvexButton* m_addButton;
    QStackedWidget* m_state;
    KitLabel* m_failureLine;
    QWidget* m_board;
    QVBoxLayout* m_boardLayout;
};

} // namespace zuvex
