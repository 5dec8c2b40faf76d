/*
 * Answers reads from the console and turns to the demo when the console lacks the route, and keeps
 * two kinds of write for later when there is no connection. The public reads hand a section and
 * two callables, one per source, to read, which picks the answer and updates the shared ledger of
 * demo-backed sections. The two writes go through keptWhenOffline, which turns an offline failure
 * into an outbox item. Queued items leave when flushOutbox is called.
 */
#include "ZuvexCore/V2/Hybrid/HybridV2.h"

#include "ZuvexCore/V2/Client/OutboxItem.h"
#include "ZuvexCore/V2/Client/V2Failure.h"
#include "ZuvexCore/V2/Models/DecisionAnswerRequest.h"
#include "ZuvexCore/V2/Models/FeatureMessageRequest.h"

#include <QHash>

#include <utility>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

using Section = HybridV2::Section;

// The one table of section names.
const QList<std::pair<Section, QString>>& sectionTable()
{
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid. A section added to the enum needs a row here too: without one, allSections leaves it
    // out, sectionNamed cannot find it and nameOf gives an empty string.
    static const QList<std::pair<Section, QString>> table = {
        {Section::capabilities, u"capabilities"_s},
        {Section::today, u"today"_s},
        {Section::projects, u"projects"_s},
        {Section::project, u"project"_s},
        {Section::features, u"features"_s},
        {Section::feature, u"feature"_s},
        {Section::todos, u"todos"_s},
        {Section::todo, u"todo"_s},
        {Section::decisions, u"decisions"_s},
        {Section::decision, u"decision"_s},
        {Section::background, u"background"_s},
        {Section::backgroundProcess, u"backgroundProcess"_s},
        {Section::usage, u"usage"_s},
        {Section::mail, u"mail"_s},
        {Section::files, u"files"_s},
        {Section::sections, u"sections"_s},
        {Section::access, u"access"_s},
        {Section::payments, u"payments"_s},
    };
    return table;
}

} // namespace

const QList<Section>& HybridV2::allSections()
{
    // The lambda runs once, on the first call, and copies the sections in table order; later calls
    // return the same list.
    static const QList<Section> all = [] {
        QList<Section> list;
        for (const auto& [section, name] : sectionTable())
            list.append(section);
        return list;
    }();
    return all;
}

std::optional<Section> HybridV2::sectionNamed(const QString& name)
{
    for (const auto& [section, text] : sectionTable())
        if (text == name)
            return section;
    return std::nullopt;
}

QString HybridV2::nameOf(Section section)
{
    for (const auto& [s, text] : sectionTable())
        if (s == section)
            return text;
    // Reached only for a value that has no row in the table.
    return QString();
}

size_t qHash(HybridV2::Section section, size_t seed) noexcept
{
    // The leading :: is needed: inside this namespace a plain qHash would find the overload being
    // defined, which does not take an int.
    return ::qHash(int(section), seed);
}

// Keeps only the latest outcome, not a count: two demo answers in a row followed by one console
// answer leave the section unmarked.
void HybridV2::Ledger::mark(Section section, bool demo)
{
    if (demo)
        marked.insert(section);
    else
        marked.remove(section);
}

// Creates a fresh ledger, so two separately constructed objects keep separate marks, while a copy
// takes the pointer and shares them. The outbox is held by address and not owned.
HybridV2::HybridV2(NetworkV2 network, MockV2 fallback, Outbox& outbox, Stamps stamps)
    : m_network(std::move(network)), m_fallback(std::move(fallback)), m_outbox(&outbox),
      m_ledger(std::make_shared<Ledger>()), m_stamps(std::move(stamps))
{
    // Only the clock is filled in here, so later code can call now without a test. An empty newId
    // stays empty and is tested where it is used.
    if (!m_stamps.now)
        m_stamps.now = [] { return QDateTime::currentDateTimeUtc(); };
}

QCoro::Task<Outbox::FlushResult> HybridV2::flushOutbox()
{
    // A named local keeps the task in this coroutine's frame until the await is over.
    auto flushing = m_outbox->flush(m_network.transport(), m_stamps.now());
    co_return co_await flushing;
}

// The set is returned by value, so reads that finish later do not change what the caller holds.
QSet<Section> HybridV2::markedSections() const
{
    return m_ledger->marked;
}

bool HybridV2::isMarked(Section section) const
{
    return m_ledger->marked.contains(section);
}

// Takes both callables by value, so the arguments they captured live in this frame for as long as
// the read does. The console is asked first, and demo runs only after a missing route. When two
// reads of one section overlap, the one that finishes last decides the mark.
template<class T, class Network, class Demo>
QCoro::Task<T> HybridV2::read(Section section, Network network, Demo demo)
{
    // Held by this frame, so that the mark lands in the ledger the read began with.
    const std::shared_ptr<Ledger> ledger = m_ledger;
    // Carries the answer out of the try block without needing a default-constructed T. If it is
    // still empty afterwards, the route was missing, since other failures have already left the
    // function.
    std::optional<T> answered;
    try {
        auto asking = network();
        answered.emplace(co_await asking);
    } catch (const V2Failure& failure) {
        // Being offline or refused by the console is not a reason to show demo data. Such failures
        // go to the caller and leave the mark from the previous read in place.
        if (!failure.isRouteMissing())
            throw;
    }
    if (answered) {
        ledger->mark(section, false);
        co_return std::move(*answered);
    }
    T fromDemo = demo(); // a demo failure reaches the caller as it is, the mark unchanged
    ledger->mark(section, true);
    co_return fromDemo;
}

// The result has three outcomes: the console's answer is returned, a write that was kept ends in
// OutboxQueued, and other failures are thrown as V2Failure or whatever send raised. The queued
// item is built from segments and body, not from send, so the two must describe the same request.
template<class T, class Body, class Send>
QCoro::Task<T> HybridV2::keptWhenOffline(QList<QString> segments, Body body, QString label, Send send)
{
    // Encoded first: a body that cannot be written fails here, before anything is sent or kept.
    V2Request request{u"POST"_s, NetworkV2::path(segments), {}, json::encodeBytes(body), std::nullopt};
    // The outbox pointer and the stamps are copied into the frame before the first await, so the
    // code after it does not read them through this.
    Outbox* const outbox = m_outbox;
    const Stamps stamps = m_stamps;
    std::optional<V2Failure> offline;
    std::optional<T> answered;
    try {
        auto sending = send();
        answered.emplace(co_await sending);
    } catch (const V2Failure& failure) {
        // A failure with a connection, such as a refusal, is passed on and not queued, so only
        // writes that could not reach the console wait in the outbox.
        if (!failure.isOffline())
            throw;
        // Saved so that, if the write cannot be kept, the caller still gets the original offline
        // failure.
        offline = failure;
    }
    if (!offline)
        co_return std::move(*answered);
    // The time is read after the send has failed, so it is the moment of queuing, not of the call.
    std::optional<OutboxItem> item = OutboxItem::of(request, label, stamps.now());
    if (!item) // a path that could not be sent back unchanged is not kept
        throw *offline;
    // Without a generator the item keeps the id that OutboxItem::of gave it.
    if (stamps.newId)
        item->id = stamps.newId();
    if (!outbox->enqueue(std::move(*item))) // not on disk: the user must not think it waits
        throw *offline;
    // Keeping the write is reported by an exception too, because there is no T from the console to
    // return. Callers must tell it apart from a failure.
    throw OutboxQueued(label);
}

// ---- reads

QCoro::Task<V2::Capabilities> HybridV2::capabilities()
{
    // The pattern for the reads below: the first lambda asks the console through this, the second
    // owns a copy of the demo, so the fallback after the await does not need this object's member.
    return read<V2::Capabilities>(
        Section::capabilities, [this] { return m_network.capabilities(); },
        [demo = m_fallback] { return demo.capabilities(); });
}

QCoro::Task<V2::Today> HybridV2::today()
{
    return read<V2::Today>(
        Section::today, [this] { return m_network.today(); }, [demo = m_fallback] { return demo.today(); });
}

QCoro::Task<QList<V2::ProjectSummary>> HybridV2::projects()
{
    // The demo wraps its list in a response object, so the lambda takes the list out to match the
    // console's result type.
    return read<QList<V2::ProjectSummary>>(
        Section::projects, [this] { return m_network.projects(); },
        [demo = m_fallback] { return demo.projects().projects; });
}

QCoro::Task<V2::ProjectDetail> HybridV2::project(QString id)
{
    return read<V2::ProjectDetail>(
        Section::project, [this, id] { return m_network.project(id); },
        [demo = m_fallback, id] { return demo.project(id); });
}

QCoro::Task<QList<V2::Feature>> HybridV2::features(std::optional<QString> projectId,
                                                   std::optional<V2::FeatureState> state)
{
    // Both sources get the same filters, so a fallback answers the same question the console was
    // asked.
    return read<QList<V2::Feature>>(
        Section::features, [this, projectId, state] { return m_network.features(projectId, state); },
        [demo = m_fallback, projectId, state] { return demo.features(projectId, state).features; });
}

QCoro::Task<V2::Feature> HybridV2::feature(QString id)
{
    return read<V2::Feature>(
        Section::feature, [this, id] { return m_network.feature(id); },
        [demo = m_fallback, id] { return demo.feature(id); });
}

QCoro::Task<QList<V2::Todo>> HybridV2::todos(std::optional<QString> projectId, std::optional<V2::TodoPlace> place)
{
    return read<QList<V2::Todo>>(
        Section::todos, [this, projectId, place] { return m_network.todos(projectId, place); },
        [demo = m_fallback, projectId, place] { return demo.todos(projectId, place).todos; });
}

QCoro::Task<V2::Todo> HybridV2::todo(QString id)
{
    return read<V2::Todo>(
        Section::todo, [this, id] { return m_network.todo(id); }, [demo = m_fallback, id] { return demo.todo(id); });
}

QCoro::Task<QList<V2::Decision>> HybridV2::decisions(std::optional<QString> projectId, bool openOnly)
{
    return read<QList<V2::Decision>>(
        Section::decisions, [this, projectId, openOnly] { return m_network.decisions(projectId, openOnly); },
        [demo = m_fallback, projectId, openOnly] { return demo.decisions(projectId, openOnly).decisions; });
}

QCoro::Task<V2::Decision> HybridV2::decision(QString id)
{
    return read<V2::Decision>(
        Section::decision, [this, id] { return m_network.decision(id); },
        [demo = m_fallback, id] { return demo.decision(id); });
}

QCoro::Task<QList<V2::BackgroundProcess>> HybridV2::background(std::optional<QString> projectId)
{
    return read<QList<V2::BackgroundProcess>>(
        Section::background, [this, projectId] { return m_network.background(projectId); },
        [demo = m_fallback, projectId] { return demo.backgroundProcesses(projectId).processes; });
}

QCoro::Task<V2::BackgroundProcess> HybridV2::backgroundProcess(QString id)
{
    return read<V2::BackgroundProcess>(
        Section::backgroundProcess, [this, id] { return m_network.backgroundProcess(id); },
        [demo = m_fallback, id] { return demo.backgroundProcess(id); });
}

QCoro::Task<V2::Usage> HybridV2::usage()
{
    return read<V2::Usage>(
        Section::usage, [this] { return m_network.usage(); }, [demo = m_fallback] { return demo.usage(); });
}

QCoro::Task<QList<V2::MailAccount>> HybridV2::mailAccounts()
{
    // The five mail reads share one mark. If mailFolders falls back to the demo, mail is marked;
    // if mailAccounts then gets a console answer, the mark is gone, though the folders shown came
    // from the demo.
    return read<QList<V2::MailAccount>>(
        Section::mail, [this] { return m_network.mailAccounts(); },
        [demo = m_fallback] { return demo.mailAccounts().accounts; });
}

QCoro::Task<QList<V2::MailFolder>> HybridV2::mailFolders(QString accountId)
{
    return read<QList<V2::MailFolder>>(
        Section::mail, [this, accountId] { return m_network.mailFolders(accountId); },
        [demo = m_fallback, accountId] { return demo.mailFolders(accountId); });
}

QCoro::Task<V2::MailMessageList> HybridV2::mailMessages(QString accountId, QString folderId)
{
    return read<V2::MailMessageList>(
        Section::mail, [this, accountId, folderId] { return m_network.mailMessages(accountId, folderId); },
        [demo = m_fallback, accountId, folderId] { return demo.mailMessages(accountId, folderId); });
}

QCoro::Task<V2::MailMessage> HybridV2::mailMessage(QString accountId, QString id)
{
    return read<V2::MailMessage>(
        Section::mail, [this, accountId, id] { return m_network.mailMessage(accountId, id); },
        [demo = m_fallback, accountId, id] { return demo.mailMessage(accountId, id); });
}

// ---- personal reads that fall back

QCoro::Task<V2::MailMessageList> HybridV2::mailMessagePage(QString accountId, QString folder, qint64 offset,
                                                           qint64 limit)
{
    return read<V2::MailMessageList>(
        Section::mail,
        [this, accountId, folder, offset, limit] {
            return m_network.mailMessagePage(accountId, folder, offset, limit);
        },
        [demo = m_fallback, accountId, folder, offset, limit] {
            return demo.mailMessagePage(accountId, folder, offset, limit);
        });
}

QCoro::Task<V2::CloudFolderResponse> HybridV2::cloudFolder(QString path)
{
    // Shares the files mark with searchCloud, so whichever of the two finishes last sets it.
    return read<V2::CloudFolderResponse>(
        Section::files, [this, path] { return m_network.cloudFolder(path); },
        [demo = m_fallback, path] { return demo.cloudFolder(path); });
}

QCoro::Task<V2::CloudSearchResponse> HybridV2::searchCloud(QString query, QString path)
{
    return read<V2::CloudSearchResponse>(
        Section::files, [this, query, path] { return m_network.searchCloud(query, path); },
        [demo = m_fallback, query, path] { return demo.searchCloud(query, path); });
}

QCoro::Task<V2::CustomSectionListResponse> HybridV2::customSections()
{
    // The list and the single custom section share one mark, unlike projects and project, which
    // have one each.
    return read<V2::CustomSectionListResponse>(
        Section::sections, [this] { return m_network.customSections(); },
        [demo = m_fallback] { return demo.customSections(); });
}

QCoro::Task<V2::CustomSectionData> HybridV2::customSection(QString id)
{
    return read<V2::CustomSectionData>(
        Section::sections, [this, id] { return m_network.customSection(id); },
        [demo = m_fallback, id] { return demo.customSection(id); });
}

QCoro::Task<V2::AccessResponse> HybridV2::access(std::optional<QString> projectId)
{
    return read<V2::AccessResponse>(
        Section::access, [this, projectId] { return m_network.access(projectId); },
        [demo = m_fallback, projectId] { return demo.access(projectId); });
}

QCoro::Task<V2::PaymentsResponse> HybridV2::payments()
{
    return read<V2::PaymentsResponse>(
        Section::payments, [this] { return m_network.payments(); }, [demo = m_fallback] { return demo.payments(); });
}

// Stays outside read: there is no demo answer for it and it touches no mark.
QCoro::Task<std::optional<QByteArray>> HybridV2::serverData(QString url)
{
    try {
        auto fetching = m_network.serverData(std::move(url));
        co_return co_await fetching;
    } catch (...) {
        // Whatever went wrong, the caller gets no bytes rather than a failure.
    }
    co_return std::nullopt;
}

// ---- the two writes kept when offline

QCoro::Task<V2::Feature> HybridV2::postLeadMessage(QString featureId, QString text)
{
    V2::FeatureMessageRequest body{text};
    // The segments become the path of the queued request; for a feature with id f1 they are
    // features, f1 and messages. The label is the text the queued item and OutboxQueued carry.
    return keptWhenOffline<V2::Feature>({u"features"_s, featureId, u"messages"_s}, body, u"Вопрос по фиче"_s,
                                        [this, featureId, text] { return m_network.postLeadMessage(featureId, text); });
}

QCoro::Task<V2::Decision> HybridV2::answerDecision(QString id, V2::DecisionAnswerRequest answer)
{
    // The whole answer is both the body to be queued and the argument of the live call, so a kept
    // answer loses nothing the caller gave.
    return keptWhenOffline<V2::Decision>({u"decisions"_s, id, u"answer"_s}, answer, u"Ответ на решение"_s,
                                         [this, id, answer] { return m_network.answerDecision(id, answer); });
}

} // namespace zuvex
