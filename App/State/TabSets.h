#pragma once

#include "ZuvexCore/Support/Cancellation.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

class RelayAPI;
class RelayStore;
class WorkspaceRestore;

//! The tab sets shared with the owner's other devices: this client's saved tab list published as
//! its set, the other devices' sets listed, and one of them read for taking over its tabs.
class TabSets final : public QObject
{
    Q_OBJECT

public:
    //! Another device's non-empty tab set.
    struct OtherSet
    {
        QString kind;
        QString name;
        int count = 0;
        bool operator==(const OtherSet&) const = default;
    };

    //! The kind this client publishes its tab set under; a Mac of the same owner keeps its own.
    static inline const QString deviceKind = QStringLiteral("linux");

    //! Neither is owned; both outlive the sets. The published list is the restore's saved list.
    TabSets(RelayStore* store, const WorkspaceRestore* restore, QObject* parent = nullptr);

    const QList<OtherSet>& otherSets() const { return m_otherSets; }
    const QList<QString>& announced() const { return m_announced; }

    void publishTabs();
    QCoro::Task<void> loadOtherSets();
    //! The chat ids of that device's set, in its tab order; none when the console cannot be asked
    //! or keeps no set of that kind.
    QCoro::Task<std::optional<QList<QString>>> setOf(QString kind);
    //! The genitive of the device's name; an unknown kind is named by itself.
    static QString deviceName(const QString& kind);
    //! Forgets, at sign-out, what this sign-in has published.
    void clear();

Q_SIGNALS:
    void otherSetsChanged();
    void announcedChanged();

private:
    struct TabSetSend
    {
        std::shared_ptr<RelayAPI> client;
        QList<QString> ids;
    };

    QCoro::Task<void> sendTabSets();
    //! Whether an answer on `client` still counts: the sets live, in the same sign-in, and the
    //! store keeps `client`.
    std::function<bool()> stillOn(std::shared_ptr<RelayAPI> client) const;
    void setOtherSets(QList<OtherSet> value);
    void setAnnounced(QList<QString> value);

    RelayStore* m_store;
    const WorkspaceRestore* m_restore;
    QList<OtherSet> m_otherSets;
    QList<QString> m_announced;
    //! Tab sets waiting for the send in flight, one per console: only the latest is sent, and never
    //! before an earlier one has been answered, so a stale set cannot reach the console last.
    QList<TabSetSend> m_tabSetsToSend;
    bool m_sendingTabSets = false;
    LifeGuard m_life;
};

} // namespace zuvex
