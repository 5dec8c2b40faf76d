/*
 * Shares the saved tab list with the owner's other devices through the console. Publishing takes
 * the list from the restore, records it as announced and queues it, and one sending loop drains
 * the queue a set at a time. Reading asks the console afresh each time and uses the answer only
 * while the same sign-in and client hold. The announced list must be cleared at sign-out, or the
 * next sign-in would take an equal list for one already sent.
 */
#include "App/State/TabSets.h"

#include "App/State/WorkspaceRestore.h"
#include "ZuvexCore/Cabinet/TabsAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Guarded.h"
#include "ZuvexCore/Support/Logging.h"
#include "ZuvexCore/Support/Observed.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Its outcome is not looked at: a failed send waits for the next change of the list.
QCoro::Task<void> sendTabs(std::shared_ptr<RelayAPI> client, QList<QString> ids)
{
    // Nothing may be thrown out of here: the loop awaiting this send would end with its flag still
    // set, and no later set would leave.
    try {
        auto publishTabsCall = TabsAPI::publishTabs(*client, TabSets::deviceKind, std::move(ids));
        co_await publishTabsCall;
    } catch (...) {
        qCDebug(workspaceLog) << "workspace: publishing the tab set failed";
    }
}

} // namespace

TabSets::TabSets(RelayStore* store, const WorkspaceRestore* restore, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_restore(restore)
{
}

std::function<bool()> TabSets::stillOn(std::shared_ptr<RelayAPI> client) const
{
    // The sign-in and client are those of the moment the request starts. The life check comes
    // first because the other two read members through this.
    return [this, alive = m_life.watch(), signIn = m_restore->signIn(), client = std::move(client)] {
        return alive && signIn == m_restore->signIn() && m_store->api() == client;
    };
}

void TabSets::setOtherSets(QList<OtherSet> value)
{
    if (replaceValue(m_otherSets, std::move(value)))
        Q_EMIT otherSetsChanged();
}

void TabSets::setAnnounced(QList<QString> value)
{
    if (replaceValue(m_announced, std::move(value)))
        Q_EMIT announcedChanged();
}

void TabSets::clear()
{
    setAnnounced({});
}

void TabSets::publishTabs()
{
    QList<QString> ids;
    for (const WorkspaceRestore::Saved& s : m_restore->savedList())
        ids.append(s.id);
    // Until the restore is done, the saved list may lack tabs still to come, and publishing it
    // would replace the full set with a partial one.
    if (!m_restore->done() || ids == m_announced)
        return;
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        return;
    // Recorded before the send, so a failed [a, b] is not sent again when [a, b] is saved once
    // more; [a, b, c] is.
    setAnnounced(ids);
    // While [a] is on its way, [a, b] and then [a, b, c] for the same client leave just [a, b, c]
    // waiting.
    const auto same = [&](const TabSetSend& send) { return send.client == client; };
    const auto waiting = std::find_if(m_tabSetsToSend.begin(), m_tabSetsToSend.end(), same);
    if (waiting != m_tabSetsToSend.end())
        waiting->ids = std::move(ids);
    else
        m_tabSetsToSend.append(TabSetSend{client, std::move(ids)});
    if (!m_sendingTabSets) {
        QCoro::Task<void> sending = sendTabSets();
    }
}

QCoro::Task<void> TabSets::sendTabSets()
{
    const LifeGuard::Watch alive = m_life.watch();
    m_sendingTabSets = true;
    // Looked at after each send, so a set queued meanwhile leaves in this same loop.
    while (alive && !m_tabSetsToSend.isEmpty()) {
        TabSetSend next = m_tabSetsToSend.takeFirst();
        QCoro::Task<void> sending = sendTabs(std::move(next.client), std::move(next.ids));
        co_await sending;
    }
    if (alive)
        m_sendingTabSets = false;
}

QCoro::Task<void> TabSets::loadOtherSets()
{
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return;
    auto deviceTabsCall = guarded(TabsAPI::deviceTabs(*client), stillOn(client));
    const Guarded<QMap<QString, TabsAPI::DeviceTabs>> answer = co_await deviceTabsCall;
    if (!answer.succeeded())
        co_return;
    const QMap<QString, TabsAPI::DeviceTabs>& sets = answer.value();
    struct Entry
    {
        OtherSet set;
        double updatedAt;
    };
    QList<Entry> entries;
    for (auto it = sets.cbegin(); it != sets.cend(); ++it)
        if (it.key() != deviceKind && !it->ids.isEmpty())
            entries.append(Entry{OtherSet{it.key(), deviceName(it.key()), int(it->ids.size())}, it->updatedAt});
    // Newest first; equal times keep the map's key order. With iphone at 5, mac at 9 and web at 5,
    // the list is mac, iphone, web.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.updatedAt > b.updatedAt; });
    QList<OtherSet> list;
    for (const Entry& e : std::as_const(entries))
        list.append(e.set);
    setOtherSets(std::move(list));
}

QCoro::Task<std::optional<QList<QString>>> TabSets::setOf(QString kind)
{
    const std::shared_ptr<RelayAPI> client = m_store->api();
    if (!client)
        co_return std::nullopt;
    auto deviceTabsCall = guarded(TabsAPI::deviceTabs(*client), stillOn(client));
    const Guarded<QMap<QString, TabsAPI::DeviceTabs>> answer = co_await deviceTabsCall;
    if (!answer.succeeded())
        co_return std::nullopt;
    const QMap<QString, TabsAPI::DeviceTabs>& sets = answer.value();
    const auto found = sets.constFind(kind);
    // A kind without a set gives none, while a stored empty set gives an empty list.
    if (found == sets.cend())
        co_return std::nullopt;
    co_return found->ids;
}

QString TabSets::deviceName(const QString& kind)
{
    static const QHash<QString, QString> names{
        {u"mac"_s, u"мака"_s},
        {u"iphone"_s, u"телефона"_s},
        {u"web"_s, u"браузера"_s},
    };
    return names.value(kind, kind);
}

} // namespace zuvex
