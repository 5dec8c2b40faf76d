#pragma once

#include "ZuvexCore/Cabinet/KnownPerson.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace zuvex {

class KitLabel;
class RelayStore;
class ZuvexButton;

//! The people the assistant knows: add one, or have it forget one. Every change edits the list,
//! sends it whole and reads it again; changes are possible only while the last read succeeded.
class KnownPart final : public QWidget
{
    Q_OBJECT

public:
    //! `store` is borrowed.
    explicit KnownPart(RelayStore* store, QWidget* parent = nullptr);

    const QList<KnownPerson>& people() const { return m_people; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& loadFailure() const { return m_loadFailure; }

    void askPerson();
    void add(const QString& typedName, const QString& typedRelation);
    void forget(const KnownPerson& person);

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runLoad(QPointer<KnownPart> self);
    static QCoro::Task<void> runSave(QPointer<KnownPart> self);
    void save();
    void refresh();
    void rebuild();

    QPointer<RelayStore> m_store;
    QList<KnownPerson> m_people;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_started = false;
    std::optional<QString> m_loadFailure;

    ZuvexButton* m_addButton;
    QStackedWidget* m_state;
    KitLabel* m_failureLine;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
};

} // namespace zuvex
