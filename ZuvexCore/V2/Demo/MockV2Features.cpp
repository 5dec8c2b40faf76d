/*
 * Creates and edits features, their plans, tasks, checks and messages, and records answers to
 * decisions. Most changes go through editFeature, which lets a callback alter a draft copy and
 * writes it back only if the callback finishes. Plan items come from savePlan or from a remark on
 * a check, and startPlanItem turns them into running tasks, moving a feature from discussing to in
 * progress. Check verdicts then move it between review and done. Input that can be judged without
 * the stored data is refused before the data is touched.
 */
#include "ZuvexCore/V2/Demo/DemoText.h"
#include "ZuvexCore/V2/Demo/FeatureDraft.h"
#include "ZuvexCore/V2/Demo/MockV2.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

namespace {

using demo::fail;

[[noreturn]] void badRequest(const QString& message)
{
    fail(u"bad_request"_s, message);
}

// The number is the position the new task will take, so call this before appending: a feature "f"
// with two tasks gives "f-2". updateTask relies on the same form when it falls back to positions.
QString nextTaskId(const QString& featureId, const Feature::Draft& d)
{
    return featureId + u'-' + QString::number(d.tasks.size());
}

// An absent field leaves the card as it was, while a present but empty one clears it. Creation and
// update share this.
void applyCard(FeatureCard& card, const FeatureCardPatch& patch)
{
    if (patch.goal)
        card.goal = *patch.goal;
    if (patch.decided)
        card.decided = *patch.decided;
    if (patch.questions)
        card.questions = *patch.questions;
    if (patch.forbidden)
        card.forbidden = *patch.forbidden;
}

} // namespace

// Finds the feature by id, lets change work on a draft and returns a copy of the stored result. An
// early return inside change still counts as success and the draft is applied, so refusing an edit
// has to go through fail.
Feature MockV2::editFeature(const QString& id, const std::function<void(Feature::Draft&)>& change) const
{
    return locked([&](MockV2Data& d) {
        for (Feature& f : d.features) {
            if (f.id != id)
                continue;
            Feature::Draft draft(f);
            change(draft); // a failure leaves the stored feature as it was
            draft.applyTo(f);
            return f;
        }
        fail(u"not_found"_s, u"фича не найден"_s);
    });
}

Feature MockV2::createFeature(const QString& projectId, const FeatureCreateRequest& request) const
{
    const QString title = demo::trimmed(request.title);
    if (title.isEmpty())
        badRequest(u"нужно название"_s);
    return locked([&](MockV2Data& d) {
        bool known = false;
        for (const ProjectDetail& p : d.projects)
            known = known || p.id == projectId;
        if (!known)
            fail(u"not_found"_s, u"проект не найден"_s);
        // A serial is used up only when the request brings no id. Both kinds of id go through the
        // duplicate test below, since a requested id may look like a generated one.
        const QString id = request.id ? *request.id : projectId + u"-feature-"_s + QString::number(d.nextSerial());
        for (const Feature& f : d.features)
            if (f.id == id)
                fail(u"exists"_s, u"такая фича уже есть"_s);
        Feature f;
        f.id = id;
        f.projectId = projectId;
        f.direction = request.direction.value_or(QString());
        f.title = title;
        f.state = FeatureState::discussing;
        f.contextLimitK = 150;
        // An empty path is treated like an absent one, so the field stays unset instead of holding
        // an empty string.
        if (request.previewPath && !request.previewPath->isEmpty())
            f.previewPath = request.previewPath;
        if (request.card)
            applyCard(f.card, *request.card);
        d.features.append(f);
        return f;
    });
}

// Absent fields stay untouched. For previewPath and note an empty string means removal, because
// absence already means "keep".
Feature MockV2::updateFeature(const QString& id, const FeaturePatchRequest& patch) const
{
    if (patch.title && demo::spaceTrimmed(*patch.title).isEmpty())
        badRequest(u"пустое название"_s);
    const Feature edited = editFeature(id, [&](Feature::Draft& d) {
        if (patch.title)
            d.title = *patch.title;
        if (patch.direction)
            d.direction = *patch.direction;
        if (patch.state)
            d.state = *patch.state;
        if (patch.previewPath)
            d.previewPath = patch.previewPath->isEmpty() ? std::nullopt : patch.previewPath;
        if (patch.note)
            d.note = patch.note->isEmpty() ? std::nullopt : patch.note;
        if (patch.contextK)
            d.contextK = *patch.contextK >= 0 ? *patch.contextK : 0; // NaN fails the test too
        if (patch.card)
            applyCard(d.card, *patch.card);
    });
    // Done after the edit because moveFeature places the feature within its project and state
    // group: a patch with a new state and position 0 puts it first in the new group. An unknown id
    // fails in the edit, so nothing moves. The returned copy was taken before the move.
    if (patch.position)
        locked([&](MockV2Data& d) { d.moveFeature(id, *patch.position); });
    return edited;
}

// Starts the plan items in order by taking item 0 again and again. It ends because each successful
// startPlanItem removes one item and drops the plan after the last. Each step is a separate edit,
// so tasks already started remain if a later step fails.
Feature MockV2::startPlan(const QString& featureId) const
{
    Feature current = feature(featureId);
    while (current.plan && !current.plan->items.isEmpty())
        current = startPlanItem(featureId, 0, std::nullopt, current.plan->items.first().title);
    return current;
}

// Moves one plan item to the end of the task list as a running task. The optional title guards
// against a stale index: if the item at that index now has another title, the call fails instead
// of starting the wrong one.
Feature MockV2::startPlanItem(const QString& featureId, qint64 index, std::optional<ModelFamily> model,
                              const std::optional<QString>& title) const
{
    if (index < 0)
        badRequest(u"номер пункта — целое с нуля"_s);
    return editFeature(featureId, [&](Feature::Draft& d) {
        QList<PlannedTask> items = d.plan ? d.plan->items : QList<PlannedTask>();
        if (index >= items.size())
            fail(u"not_found"_s, u"пункта плана нет"_s);
        // A copy, not a reference, because the item is removed from the list further down.
        const PlannedTask item = items.at(qsizetype(index));
        if (title && demo::spaceTrimmed(*title) != demo::spaceTrimmed(item.title))
            fail(u"plan_changed"_s, u"план изменился — обновите экран"_s);
        d.tasks.append(FeatureTask{nextTaskId(featureId, d), item.title, FeatureTaskStatus::running, 0,
                                   model.value_or(item.model), 0, std::nullopt});
        // Taken before the removal, since the remaining estimate is scaled by the old count.
        const double oldCount = double(items.size());
        items.removeAt(qsizetype(index));
        if (items.isEmpty()) {
            d.plan.reset();
        } else {
            // Items count equally, whatever their brief sizes: removing one of four from an
            // estimate of 10 leaves 3 * 10 / 4 = 7.5.
            const double estimate = demo::roundedToTenths(double(items.size()) * d.plan->estimatePercent / oldCount);
            d.plan = TaskPlan{items, estimate};
        }
        // Only discussing is advanced; a feature in review or done keeps its state when another
        // task starts.
        if (d.state == FeatureState::discussing)
            d.state = FeatureState::inProgress;
    });
}

Feature MockV2::setCheckVerdict(const QString& featureId, qint64 index, CheckVerdict verdict) const
{
    if (verdict == CheckVerdict::unknown)
        badRequest(u"неизвестный вердикт"_s);
    return editFeature(featureId, [&](Feature::Draft& d) {
        if (index < 0 || index >= d.checks.size())
            fail(u"not_found"_s, u"пункта проверки нет"_s);
        d.checks[qsizetype(index)].verdict = verdict;
        // A finished feature with something to fix goes back to review. The test below can't undo
        // this, as the check just set is no longer ok.
        if (verdict == CheckVerdict::fix && d.state == FeatureState::done)
            d.state = FeatureState::review;
        // The index test above proves there is at least one check, so all_of can't succeed on an
        // empty list. Accepting the last open check finishes the feature only from review; in
        // other states just the verdict is stored.
        const bool allOk = std::all_of(d.checks.cbegin(), d.checks.cend(),
                                       [](const FeatureCheck& c) { return c.verdict == CheckVerdict::ok; });
        if (allOk && d.state == FeatureState::review)
            d.state = FeatureState::done;
    });
}

// Marks the check as needing a fix and adds a plan item for the remark. Whitespace runs, line
// breaks included, collapse to single spaces, so remarks that differ only in spacing produce the
// same text for the duplicate test.
Feature MockV2::addCheckRemark(const QString& featureId, qint64 index, const QString& text) const
{
    QStringList words;
    QString word;
    // The added space closes the last word, which would otherwise be lost: "a  b" gives "a" and
    // "b".
    for (QChar c : text + u' ') {
        if (!c.isSpace()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    const QString remark = words.join(u' ');
    if (remark.isEmpty())
        badRequest(u"нужен текст замечания"_s);
    if (index < 0)
        badRequest(u"номер пункта — целое с нуля"_s);
    setCheckVerdict(featureId, index, CheckVerdict::fix); // stays set when the next step fails
    return editFeature(featureId, [&](Feature::Draft& d) {
        if (index >= d.checks.size()) // the checks changed in between
            fail(u"not_found"_s, u"пункта проверки нет"_s);
        const FeatureCheck& check = d.checks.at(qsizetype(index));
        const QString head = u"исправить: "_s + remark;
        QString brief = head + u"\n\nПункт проверки: "_s + check.title;
        if (!check.how.isEmpty())
            brief += u"\nКак проверить: "_s + check.how;
        QList<PlannedTask> items = d.plan ? d.plan->items : QList<PlannedTask>();
        // A remark already in the plan adds nothing. The newline closes the comparison, so "fix
        // menu" is not taken for the longer "fix menu colour".
        for (const PlannedTask& item : items)
            if (item.brief.startsWith(head + u'\n'))
                return;
        // The fix follows the model of the latest task, with sonnet as the fallback when there are
        // no tasks or that model is unknown.
        ModelFamily model = ModelFamily::sonnet;
        if (!d.tasks.isEmpty() && d.tasks.last().model != ModelFamily::unknown)
            model = d.tasks.last().model;
        items.append(PlannedTask{demo::characterPrefix(u"Исправить: "_s + check.title, 160),
                                 brief,
                                 double(demo::characterCount(brief)) / 3000,
                                 model,
                                 {},
                                 {}});
        // The old estimate is carried over unchanged although the plan grew; a new plan starts at
        // 0.
        d.plan = TaskPlan{items, d.plan ? d.plan->estimatePercent : 0};
    });
}

Feature MockV2::sendFeatureMessage(const QString& featureId, const QString& text) const
{
    const QString said = demo::trimmed(text);
    if (said.isEmpty())
        badRequest(u"пустая реплика"_s);
    return editFeature(featureId, [&](Feature::Draft& d) {
        d.messages.append(FeatureMessage{MessageRole::owner, said});
    });
}

Feature MockV2::attachTask(const QString& featureId, const AttachTaskRequest& request) const
{
    if (request.sessionId.isEmpty())
        badRequest(u"нужен sessionId"_s);
    // Searches the tasks of all features, not only this one, so a session can't be attached twice.
    // Tasks started from a plan have no session id and never match.
    locked([&](const MockV2Data& d) {
        for (const Feature& f : d.features)
            for (const FeatureTask& t : f.tasks)
                if (t.sessionId == request.sessionId)
                    fail(u"exists"_s, u"сессия уже привязана к фиче"_s);
    });
    return editFeature(featureId, [&](Feature::Draft& d) {
        d.tasks.append(FeatureTask{nextTaskId(featureId, d), request.title.value_or(u"Задача"_s),
                                   FeatureTaskStatus::running, 0, request.model.value_or(ModelFamily::opus), 0,
                                   request.sessionId});
    });
}

// Replaces the whole plan, and an empty list removes it. Items are normalised first, so one
// without a title fails before the feature is touched.
Feature MockV2::savePlan(const QString& featureId, const QList<PlannedTask>& items,
                         std::optional<double> estimatePercent) const
{
    QList<PlannedTask> normalised;
    for (PlannedTask item : items) {
        item.title = demo::trimmed(item.title);
        if (item.title.isEmpty())
            badRequest(u"у пункта плана нет названия"_s);
        item.brief = demo::trimmed(item.brief);
        // Written as a negation so that NaN is recomputed along with zero and negative sizes. A
        // brief of 2000 characters gives 0.5, and an empty one gives 0, raised to 0.1.
        if (!(item.briefSizeK > 0))
            item.briefSizeK = std::max(0.1, demo::roundedToTenths(double(demo::characterCount(item.brief)) / 4000));
        normalised.append(item);
    }
    return editFeature(featureId, [&](Feature::Draft& d) {
        if (normalised.isEmpty())
            d.plan.reset();
        else
            d.plan = TaskPlan{normalised, estimatePercent.value_or(0)};
    });
}

// Finds the task by exact id first, then reads the id as a position, with or without the feature
// prefix: for feature "f" with three tasks, both "f-2" and "2" can reach the task at index 2. The
// exact match goes first so that a real id is never mistaken for a position.
Feature MockV2::updateTask(const QString& featureId, const QString& taskId, const TaskPatchRequest& patch) const
{
    if (patch.status == FeatureTaskStatus::unknown)
        badRequest(u"неизвестный статус"_s);
    return editFeature(featureId, [&](Feature::Draft& d) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < d.tasks.size() && at < 0; ++i)
            if (d.tasks.at(i).id == taskId)
                at = i;
        if (at < 0) {
            const QString prefix = featureId + u'-';
            const QString tail = taskId.startsWith(prefix) ? taskId.mid(prefix.size()) : taskId;
            const auto n = demo::parseDecimal(tail);
            if (n && *n >= 0 && *n < d.tasks.size())
                at = qsizetype(*n);
        }
        if (at < 0)
            fail(u"not_found"_s, u"задача не найдена"_s);
        FeatureTask& task = d.tasks[at];
        // A blank title is ignored rather than refused, so the other fields of the patch still
        // apply.
        if (patch.title && !demo::trimmed(*patch.title).isEmpty())
            task.title = demo::trimmed(*patch.title);
        if (patch.status)
            task.status = *patch.status;
        if (patch.costPercent)
            task.costPercent = *patch.costPercent;
        // Tests the resulting status, not the patch, so a task that isn't running loses its
        // minutes even when only its title changed.
        if (task.status != FeatureTaskStatus::running)
            task.runningMinutes.reset();
    });
}

std::optional<QByteArray> MockV2::checkImage(const QString& featureId, qint64) const
{
    feature(featureId);
    return std::nullopt;
}

// Needs an option, a text or both. A picked option must be among the decision's options; option
// "A" with text "but later" is stored as "A — but later". Answering again overwrites the earlier
// answer.
Decision MockV2::answerDecision(const QString& id, const std::optional<QString>& option,
                                const std::optional<QString>& text) const
{
    const QString chosen = option ? demo::trimmed(*option) : QString();
    const QString said = text ? demo::trimmed(*text) : QString();
    if (chosen.isEmpty() && said.isEmpty())
        badRequest(u"нужен вариант или текст"_s);
    return locked([&](MockV2Data& d) {
        for (Decision& x : d.decisions) {
            if (x.id != id)
                continue;
            if (!chosen.isEmpty() && !x.options.contains(chosen))
                badRequest(u"такого варианта нет"_s);
            x.answered = true;
            // The option when one was picked, the words otherwise; both when both came.
            x.answer = chosen.isEmpty() ? said : said.isEmpty() ? chosen : chosen + u" — "_s + said;
            return x;
        }
        fail(u"not_found"_s, u"решение не найден"_s);
    });
}

} // namespace zuvex
