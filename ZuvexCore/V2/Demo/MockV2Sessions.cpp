#include "ZuvexCore/V2/Demo/DemoText.h"
#include "ZuvexCore/V2/Demo/MockV2.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

namespace {

using demo::fail;
using demo::roundedToTenths;

// The result lies between 40 and 170, in the thousands that the usedK field counts. For the id
// "ab" the seed is 3105, 3105 % 131 is 92, and the size is 132.
qint64 baseSize(const QString& sessionId)
{
    return 40 + MockV2::sessionSeed(sessionId) % 131;
}

const QString loginScreen = u"Sources/Login/LoginView.swift"_s;
const QString listScreen = u"Sources/Orders/OrderListView.swift"_s;
const QString listRow = u"Sources/Orders/OrderRow.swift"_s;

struct PartRow
{
    BreakdownKind kind;
    const char16_t* title;
    const char16_t* note;
    double share;
    qint64 count;
};

// The shares add up to 1.00, so the parts together make up the total; a changed share has to be
// balanced in another row. The image title repeats its count as text, so the two must change
// together.
constexpr PartRow partRows[] = {
    {BreakdownKind::toolCalls, u"Вызовы инструментов", u"брифы, тексты правок — уже выполнены", 0.38, 214},
    {BreakdownKind::commandOutput, u"Вывод команд", u"сборки, тесты, журналы", 0.22, 96},
    {BreakdownKind::readsAndSubagents, u"Чтение файлов и помощники", nullptr, 0.18, 41},
    {BreakdownKind::agentReplies, u"Ответы агента", nullptr, 0.10, 58},
    {BreakdownKind::ownerMessages, u"Ваши сообщения", nullptr, 0.05, 31},
    {BreakdownKind::images, u"Скриншоты, 6 шт.", nullptr, 0.04, 6},
    {BreakdownKind::base, u"Основа: правила и память", u"CLAUDE.md, MEMORY.md", 0.03, 1},
};

} // namespace

// A polynomial hash that depends on nothing but the id, so the numbers survive a restart. For "ab"
// it is 97 * 31 + 98 = 3105. Taking the remainder at each step keeps the value below 1000003, so
// qint64 cannot overflow however long the id is.
qint64 MockV2::sessionSeed(const QString& sessionId)
{
    qint64 seed = 0;
    for (char32_t scalar : sessionId.toUcs4())
        seed = (seed * 31 + qint64(scalar)) % 1000003;
    return seed;
}

SessionMemory MockV2::sessionMemory(const QString& sessionId) const
{
    const double used = double(baseSize(sessionId));
    const auto own = locked([&](const MockV2Data& d) -> std::optional<SessionMove> {
        const auto it = d.moves.constFind(sessionId);
        return it == d.moves.cend() ? std::nullopt : std::optional(*it);
    });
    // Moves are keyed by the session they left, so finding the one that led here means scanning
    // the values for a matching target.
    const auto into = locked([&](const MockV2Data& d) -> std::optional<SessionMove> {
        for (const SessionMove& m : d.moves)
            if (m.toSessionId == sessionId)
                return m;
        return std::nullopt;
    });
    SessionMemory memory;
    memory.sessionId = sessionId;
    memory.transcriptId = sessionId;
    memory.usedK = used;
    memory.limitK = 150;
    // Rounds to one decimal: 132 of 150 gives 88, and the largest size, 170, gives 113.3, so
    // values above 100 are normal.
    memory.percent = std::round(used / 150 * 1000) / 10;
    memory.warnPercent = 80;
    // Tests the higher bound first, as anything over 100 is also over 80. Sizes from 120 reach
    // warn and from 150 reach over. The 80 here has to match warnPercent.
    memory.level = memory.percent >= 100 ? MemoryLevel::over
        : memory.percent >= 80           ? MemoryLevel::warn
                                         : MemoryLevel::ok;
    memory.windowK = 200;
    memory.model = u"opus"_s;
    memory.measuredAt = nowStamp();
    memory.move = own;
    if (own)
        memory.movedTo = own->toSessionId;
    if (into)
        memory.movedFrom = into->fromSessionId;
    return memory;
}

SessionMove MockV2::moveSession(const QString& sessionId) const
{
    const double fromK = double(baseSize(sessionId));
    return locked([&](MockV2Data& d) {
        const auto stored = d.moves.constFind(sessionId);
        // A repeated request gets the stored move back, with the same target session and no new
        // serial. Only a failed move is replaced by a fresh one.
        if (stored != d.moves.cend() && stored->state != SessionMoveState::failed)
            return *stored;
        const auto owner = d.sessionFeature(sessionId);
        SessionMove move;
        move.fromSessionId = sessionId;
        // A session that belongs to a feature is written up in that feature's card; any other gets
        // a task file named after the session.
        if (owner)
            move.target = MoveTarget{MoveTarget::Kind::feature, u".zuvex/features/"_s + owner->id + u".md"_s, owner->id,
                                     std::nullopt};
        else
            move.target =
                MoveTarget{MoveTarget::Kind::task, u"tasks/"_s + sessionId + u".md"_s, std::nullopt, std::nullopt};
        move.toSessionId = u"session-"_s + QString::number(d.nextSerial());
        // The move is complete as soon as it is stored, with both time stamps set here, so a
        // caller polling sessionMove meets no state in between.
        move.state = SessionMoveState::moved;
        move.summary = owner ? u"Записал в карточку решения и что осталось"_s : u"Записал итог в файл задачи"_s;
        move.addedK = 1.2;
        move.fromK = fromK;
        move.startedAt = nowStamp();
        move.finishedAt = nowStamp();
        d.moves.insert(sessionId, move);
        return move;
    });
}

SessionMove MockV2::sessionMove(const QString& sessionId) const
{
    auto move = locked([&](const MockV2Data& d) -> std::optional<SessionMove> {
        const auto it = d.moves.constFind(sessionId);
        return it == d.moves.cend() ? std::nullopt : std::optional(*it);
    });
    if (!move)
        fail(u"not_found"_s, u"переезда не было"_s);
    return *move;
}

SessionBreakdown MockV2::sessionBreakdown(const QString& sessionId, bool all) const
{
    // The whole history is shown as 2.6 times the part since the last compaction: 132 becomes
    // 343.2.
    const double total = double(baseSize(sessionId)) * (all ? 2.6 : 1.0);
    SessionBreakdown b;
    b.sessionId = sessionId;
    b.transcriptId = sessionId;
    b.scope = all ? SessionBreakdown::Scope::all : SessionBreakdown::Scope::sinceCompact;
    b.totalK = roundedToTenths(total);
    if (!all)
        b.measuredK = b.totalK;
    b.compacted = all;
    // Each part is rounded on its own, so the parts may miss the total by a few tenths. A row
    // without a note yields an empty optional, not an empty string.
    for (const PartRow& row : partRows)
        b.parts.append(BreakdownPart{row.kind, QString::fromUtf16(row.title),
                                     row.note ? std::optional(QString::fromUtf16(row.note)) : std::nullopt,
                                     roundedToTenths(total * row.share), row.count});
    // The topic shares also add up to 1. splitSession takes the topics at index 0 and 1, so at
    // least two must stay, in this order.
    b.topics = {
        BreakdownTopic{u"t1"_s, u"Сделать вход по токену"_s, roundedToTenths(total * 0.45), 4, {loginScreen}, {}, {}},
        BreakdownTopic{
            u"t2"_s, u"Поправить вид списка"_s, roundedToTenths(total * 0.35), 4, {listScreen, listRow}, {}, {}},
        BreakdownTopic{u"t3"_s, u"Остальное"_s, roundedToTenths(total * 0.2), 4, {}, {}, {}},
    };
    b.files = {BreakdownFile{loginScreen, roundedToTenths(total * 0.08), 5, 3}};
    b.analyzedAt = nowStamp();
    return b;
}

SplitProposal MockV2::splitSession(const QString& sessionId) const
{
    // Fetched before entering locked; the topic references taken below point into this local copy,
    // which outlives the lambda.
    const SessionBreakdown breakdown = sessionBreakdown(sessionId, true);
    return locked([&](MockV2Data& d) {
        const auto owner = d.sessionFeature(sessionId);
        const BreakdownTopic& first = breakdown.topics.at(0);
        const BreakdownTopic& second = breakdown.topics.at(1);
        SplitProposal p;
        p.items = {
            SplitItem{u"s1"_s,
                      SplitItemKind::feature,
                      first.title,
                      u"решения → в карточку"_s,
                      {u"Вход по токену устройства"_s},
                      {first.id},
                      owner ? std::optional(owner->id) : std::nullopt,
                      SplitItemState::proposed,
                      std::nullopt},
            SplitItem{u"s2"_s,
                      SplitItemKind::todo,
                      second.title,
                      u"что осталось → на полку"_s,
                      {u"Проверить на телефоне"_s},
                      {second.id},
                      std::nullopt,
                      SplitItemState::proposed,
                      std::nullopt},
        };
        p.id = u"split-"_s + QString::number(d.nextSerial());
        p.sessionId = sessionId;
        if (owner)
            p.projectId = owner->projectId;
        p.engine = SplitProposal::Engine::fallback;
        p.createdAt = nowStamp();
        // Replaces any earlier proposal for this session, including one already applied, so its
        // items start as proposed again.
        d.splits.insert(sessionId, p);
        return p;
    });
}

SplitProposal MockV2::splitProposal(const QString& sessionId) const
{
    auto proposal = locked([&](const MockV2Data& d) -> std::optional<SplitProposal> {
        const auto it = d.splits.constFind(sessionId);
        return it == d.splits.cend() ? std::nullopt : std::optional(*it);
    });
    if (!proposal)
        fail(u"not_found"_s, u"предложения ещё нет"_s);
    return *proposal;
}

SplitProposal MockV2::applySplit(const QString& sessionId, const QList<SplitApplyRequest::Item>& items,
                                 const std::optional<QString>& projectId) const
{
    SplitProposal proposal = splitProposal(sessionId);
    // The caller's project wins over the stored one, which is set only if the session belonged to
    // a feature. With neither, nothing is created.
    const std::optional<QString> project = projectId ? projectId : proposal.projectId;
    if (!project)
        fail(u"bad_request"_s, u"у разговора нет проекта — нужен projectId"_s);
    QList<SplitItem> applied;
    for (SplitItem item : proposal.items) {
        // Items already created or updated pass through untouched, so applying the proposal again
        // does not create them twice. Skipped ones may still be chosen later.
        if (item.state != SplitItemState::proposed && item.state != SplitItemState::skipped) {
            applied.append(item);
            continue;
        }
        const auto asked = std::find_if(items.cbegin(), items.cend(),
                                        [&](const SplitApplyRequest::Item& r) { return r.id == item.id; });
        // An item the caller left out is treated like one it declined.
        if (asked == items.cend() || !asked->include) {
            item.state = SplitItemState::skipped;
            applied.append(item);
            continue;
        }
        // The caller may override title and kind; the proposal item itself keeps its original
        // values.
        const QString title = asked->title.value_or(item.title);
        const SplitItemKind kind = asked->kind.value_or(item.kind);
        if (kind != SplitItemKind::feature) {
            TodoCreateRequest request(title);
            request.place = TodoPlace::shelf;
            request.leftSummary = item.notes.join(u'\n');
            request.source = TodoCreateRequest::Source{TodoSource::Kind::chat, sessionId, std::nullopt};
            item.resultId = createTodo(*project, request).id;
            item.state = SplitItemState::created;
        } else if (item.existingFeatureId) {
            const Feature existing = feature(*item.existingFeatureId);
            FeaturePatchRequest patch;
            // The patch holds the current decisions followed by the new notes, not the notes
            // alone. A title given by the caller is not used in this branch.
            patch.card = FeatureCardPatch{std::nullopt, existing.card.decided + item.notes, std::nullopt, std::nullopt};
            updateFeature(*item.existingFeatureId, patch);
            item.resultId = item.existingFeatureId;
            item.state = SplitItemState::updated;
        } else {
            FeatureCreateRequest request;
            request.title = title;
            request.card = FeatureCardPatch{std::nullopt, item.notes, std::nullopt, std::nullopt};
            item.resultId = createFeature(*project, request).id;
            item.state = SplitItemState::created;
        }
        applied.append(item);
    }
    proposal.projectId = project;
    proposal.items = applied;
    proposal.appliedAt = nowStamp();
    // Stores the new item states, which the check at the top of the loop relies on in the next
    // call.
    locked([&](MockV2Data& d) { d.splits.insert(sessionId, proposal); });
    return proposal;
}

} // namespace zuvex
