#include "ZuvexCore/V2/Demo/DemoText.h"
#include "ZuvexCore/V2/Demo/MockV2.h"
#include "ZuvexCore/V2/Models/ParseDate.h"

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

namespace {

using demo::fail;

// It does not return, so the code after a failed check may rely on the checked condition without
// an else branch.
[[noreturn]] void badRequest(const QString& message)
{
    fail(u"bad_request"_s, message);
}

Todo& todoOrFail(MockV2Data& d, const QString& id)
{
    for (Todo& t : d.todos)
        if (t.id == id)
            return t;
    fail(u"not_found"_s, u"дело не найден"_s);
}

} // namespace

void MockV2::checkPlace(TodoPlace place, const std::optional<QString>& dueDate)
{
    if (place == TodoPlace::unknown)
        badRequest(u"место — now, next, scheduled или shelf"_s);
    // The optional is tested before it is read. The length is checked beside the parse so that
    // only ten-character text passes: 2031-04-09 has ten, while 2031-4-9 has eight and is refused
    // whatever parseDate makes of it.
    if (place == TodoPlace::scheduled && !(dueDate && parseDate(*dueDate) && demo::characterCount(*dueDate) == 10))
        badRequest(u"для «до даты» нужна dueDate в виде ГГГГ-ММ-ДД"_s);
}

Todo MockV2::createTodo(const QString& projectId, const TodoCreateRequest& request) const
{
    const QString title = demo::trimmed(request.title);
    if (title.isEmpty())
        badRequest(u"нужно название"_s);
    const TodoPlace place = request.place.value_or(TodoPlace::next);
    checkPlace(place, request.dueDate);
    // Without a source the kind is task, so the two checks below reach into request.source only
    // when it is set.
    const TodoSource::Kind kind = request.source ? request.source->kind : TodoSource::Kind::task;
    if (kind == TodoSource::Kind::chat && !request.source->sessionId)
        badRequest(u"у дела из разговора нужен source.sessionId"_s);
    if (kind == TodoSource::Kind::feature && !request.source->featureId)
        badRequest(u"у дела из фичи нужен source.featureId"_s);
    // Read once, so createdAt and touchedAt carry the same day even if midnight passes during the
    // call.
    const QString today = todayString();
    return locked([&](MockV2Data& d) {
        // The project is looked up before nextSerial is called, so a request for an unknown
        // project uses up no number.
        if (!std::any_of(d.projects.cbegin(), d.projects.cend(),
                         [&](const ProjectDetail& p) { return p.id == projectId; }))
            fail(u"not_found"_s, u"проект не найден"_s);
        QString label = u"задача"_s;
        if (kind == TodoSource::Kind::chat) {
            label = u"разговор"_s;
        } else if (kind == TodoSource::Kind::feature) {
            label = u"фича"_s;
            for (const Feature& f : d.features)
                if (f.id == *request.source->featureId) {
                    label = u"фича «"_s + f.title + u"»"_s;
                    break;
                }
        }
        Todo t;
        t.id = u"todo-"_s + QString::number(d.nextSerial());
        t.projectId = projectId;
        t.title = title;
        t.createdAt = today;
        t.touchedAt = today;
        t.doneSummary = request.doneSummary;
        t.leftSummary = request.leftSummary;
        t.place = place;
        if (place == TodoPlace::scheduled)
            t.dueDate = request.dueDate;
        t.waitingForOwner = request.waitingForOwner.value_or(false);
        t.abandoned = false;
        t.source.kind = kind;
        t.source.label = label;
        if (request.source) {
            t.source.featureId = request.source->featureId;
            t.source.sessionId = request.source->sessionId;
        }
        d.todos.append(t);
        return t;
    });
}

Todo MockV2::moveTodo(const QString& id, TodoPlace place, const std::optional<QString>& dueDate) const
{
    checkPlace(place, dueDate);
    return locked([&](MockV2Data& d) {
        Todo& t = todoOrFail(d, id);
        t.place = place;
        t.dueDate = place == TodoPlace::scheduled ? dueDate : std::nullopt;
        return t;
    });
}

Todo MockV2::touchTodo(const QString& id) const
{
    const QString today = todayString();
    return locked([&](MockV2Data& d) {
        Todo& t = todoOrFail(d, id);
        t.touchedAt = today;
        t.abandoned = false;
        return t;
    });
}

void MockV2::completeTodo(const QString& id) const
{
    locked([&](MockV2Data& d) {
        const Todo& t = todoOrFail(d, id);
        d.todos.removeAt(qsizetype(&t - d.todos.constData()));
    });
}

TodoSettings MockV2::todoSettings() const
{
    return locked([](const MockV2Data& d) { return TodoSettings{d.abandonDays}; });
}

TodoSettings MockV2::saveTodoSettings(qint64 abandonDays) const
{
    // Both ends are allowed: 1 and 365 pass, 0 and 366 are refused.
    if (abandonDays < 1 || abandonDays > 365)
        badRequest(u"порог — число дней от 1 до 365"_s);
    return locked([&](MockV2Data& d) {
        d.abandonDays = abandonDays;
        return TodoSettings{d.abandonDays};
    });
}

UsageRulesBody MockV2::usageRules() const
{
    return locked([](const MockV2Data& d) { return UsageRulesBody{d.usage.rules}; });
}

// Replaces the whole list rather than merging, so a stored rule absent from the argument is gone
// afterwards, and an empty argument clears the list.
UsageRulesBody MockV2::saveUsageRules(const QList<UsageRule>& rules) const
{
    return locked([&](MockV2Data& d) {
        QSet<QString> seen;
        QList<UsageRule> result;
        for (const UsageRule& rule : rules) {
            if (rule.scope == UsageRule::Scope::unknown || rule.action == UsageRule::Action::unknown)
                badRequest(u"незнакомое правило"_s);
            // A rule without an id gets the next serial; one that brings an id keeps it. The
            // duplicate check below covers both kinds.
            const QString id = rule.id.isEmpty() ? u"rule-"_s + QString::number(d.nextSerial()) : rule.id;
            if (seen.contains(id))
                badRequest(u"id «"_s + id + u"» повторяется"_s);
            seen.insert(id);
            // The last two fields are reset to nothing, whatever the incoming rule held there.
            result.append(UsageRule{id, rule.title, rule.subtitle, rule.enabled, rule.scope, rule.action,
                                    rule.threshold, rule.target, std::nullopt, std::nullopt});
        }
        // Assigned only after the loop has accepted every rule, so one bad rule leaves the stored
        // list as it was.
        d.usage.rules = result;
        return UsageRulesBody{result};
    });
}

AddRuleResponse MockV2::addProjectRule(const QString& projectId, const QString& text,
                                       const std::optional<QString>& section) const
{
    const QString rule = demo::trimmed(text);
    if (rule.isEmpty())
        badRequest(u"нужен текст правила"_s);
    const QString heading = section.value_or(u"Правила"_s);
    return locked([&](MockV2Data& d) {
        for (ProjectDetail& p : d.projects) {
            if (p.id != projectId)
                continue;
            auto& sections = p.rules.sections;
            const auto found = std::find_if(sections.begin(), sections.end(),
                                            [&](const RulesSection& s) { return s.heading == heading; });
            if (found != sections.end()) {
                // A body of "- a" and the rule "b" give "- a", a line break and "- b"; a section
                // without a body starts with the bullet alone. The items list below gets the same
                // rule without the dash, so the two stay in step.
                found->body = found->body ? *found->body + u"\n- "_s + rule : u"- "_s + rule;
                found->items = found->items.value_or(QList<QString>()) + QList<QString>{rule};
            } else {
                sections.append(RulesSection{heading, rule, 2, u"- "_s + rule, QList<QString>{rule}});
            }
            p.rules.lineCount += 1;
            return AddRuleResponse{p.rules};
        }
        fail(u"not_found"_s, u"проект не найден"_s);
    });
}

BackgroundActionResponse MockV2::setBackgroundPaused(const QString& id, bool paused) const
{
    const QString stamp = nowStamp();
    return locked([&](MockV2Data& d) {
        for (BackgroundProcess& p : d.background) {
            if (p.id != id)
                continue;
            p.status = paused ? BackgroundStatus::paused : BackgroundStatus::running;
            // Pausing an already paused process moves pausedAt to the new time, since the earlier
            // status is not looked at. Resuming clears it.
            p.pausedAt = paused ? std::optional(stamp) : std::nullopt;
            return BackgroundActionResponse{p, {}, true};
        }
        fail(u"not_found"_s, u"процесс не найден"_s);
    });
}

BackgroundActionResponse MockV2::pauseBackgroundProcess(const QString& id) const
{
    return setBackgroundPaused(id, true);
}

BackgroundActionResponse MockV2::resumeBackgroundProcess(const QString& id) const
{
    return setBackgroundPaused(id, false);
}

} // namespace zuvex
