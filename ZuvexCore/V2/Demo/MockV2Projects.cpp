/*
 * Creates, archives and restores demo projects, edits their lists of directions and offers cleanup
 * suggestions. Input is trimmed and checked first, then the change is made inside locked on the
 * shared MockV2Data, and the caller gets a copy of the result. Direction names are also stored on
 * features, so a rename has to update both places. Cleanup is only acted out: suggestions are
 * built from the fixtures, and applying one just remembers its id.
 */
#include "ZuvexCore/V2/Demo/DemoText.h"
#include "ZuvexCore/V2/Demo/MockV2.h"

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

namespace {

using demo::fail;

struct CleanupTemplate
{
    const char16_t* id;
    CleanupKind kind;
    const char16_t* title;
    const char16_t* will;
    const char16_t* buttonTitle;
};

// Suggestions appear in this order. The id is both the key applyCleanup searches by and the value
// kept in cleanupAccepted, so it has to be unique and stay the same.
constexpr CleanupTemplate cleanupTemplates[] = {
    {u"dup-projects", CleanupKind::duplicateProject, u"Двойные проекты",
     u"Разговоры второго проекта переедут в первый, второй уйдёт в архив", u"Склеить"},
    {u"service-chats", CleanupKind::serviceChats, u"Служебные разговоры",
     u"Проверочные и фоновые разговоры уйдут в журналы проекта", u"Убрать в журналы"},
};

// The reference points into d.projects, so it may be used only inside the locked call that
// supplied d and not after the list has grown.
ProjectDetail& projectOrFail(MockV2Data& d, const QString& id)
{
    for (ProjectDetail& p : d.projects)
        if (p.id == id)
            return p;
    fail(u"not_found"_s, u"проект не найден"_s);
}

// Keeps the first of canonically equal entries, in order.
QList<QString> withoutRepeats(const QList<QString>& list)
{
    QList<QString> kept;
    for (const QString& entry : list) {
        const bool seen =
            std::any_of(kept.cbegin(), kept.cend(), [&](const QString& k) { return demo::equalText(k, entry); });
        if (!seen)
            kept.append(entry);
    }
    return kept;
}

} // namespace

QString MockV2::latinSlug(const QString& name)
{
    return demo::latinSlug(name);
}

ProjectSummary MockV2::createProject(const ProjectCreateRequest& request) const
{
    const QString name = demo::trimmed(request.name);
    if (name.isEmpty())
        fail(u"bad_request"_s, u"нужно название"_s);
    const QString slug = latinSlug(name);
    return locked([&](MockV2Data& d) {
        const bool taken = std::any_of(d.projects.cbegin(), d.projects.cend(),
                                       [&](const ProjectDetail& p) { return demo::equalText(p.id, slug); });
        // The slug serves as id only if it is not empty and no project has it; otherwise the id is
        // "project-" plus a serial, which is drawn only in that case.
        const QString id = !slug.isEmpty() && !taken ? slug : u"project-"_s + QString::number(d.nextSerial());
        const QString lowered = demo::lowerCased(name);
        // Names are compared in lower case, and the check runs before the append, so a refused
        // request adds no project.
        for (const ProjectDetail& p : d.projects)
            if (demo::equalText(demo::lowerCased(p.name), lowered))
                fail(u"exists"_s, u"проект с таким названием уже есть"_s);
        ProjectDetail p;
        p.id = id;
        p.name = name;
        p.color = ColorToken::rest;
        p.state = ProjectState::active;
        // A blank path counts as no path and leaves the field unset.
        if (request.path && !demo::trimmed(*request.path).isEmpty())
            p.path = demo::trimmed(*request.path);
        p.about = request.about ? demo::trimmed(*request.about) : QString();
        p.history.totalCommits = 0;
        p.history.weekCommits = 0;
        d.projects.append(p);
        return p.summary();
    });
}

ProjectSummary MockV2::archiveProject(const QString& id) const
{
    // Any current state is accepted, so archiving twice gives the same result; unarchiveProject is
    // stricter and refuses a project that is not in the archive.
    return locked([&](MockV2Data& d) {
        ProjectDetail& p = projectOrFail(d, id);
        p.state = ProjectState::archive;
        return p.summary();
    });
}

ProjectSummary MockV2::unarchiveProject(const QString& id) const
{
    return locked([&](MockV2Data& d) {
        ProjectDetail& p = projectOrFail(d, id);
        if (p.state != ProjectState::archive)
            fail(u"conflict"_s, u"проект не в архиве"_s);
        p.state = ProjectState::active;
        p.quietDays.reset();
        return p.summary();
    });
}

DirectionsBody MockV2::setDirections(const QString& projectId, const QList<QString>& directions) const
{
    QList<QString> cleaned;
    for (const QString& entry : directions)
        if (const QString t = demo::trimmed(entry); !t.isEmpty())
            cleaned.append(t);
    // Repeats are removed after trimming, so " UI" and "UI" count as one. An empty result is
    // allowed and clears the list.
    cleaned = withoutRepeats(cleaned);
    return locked([&](MockV2Data& d) {
        ProjectDetail& p = projectOrFail(d, projectId);
        p.directions = cleaned;
        return DirectionsBody{p.directions};
    });
}

DirectionsBody MockV2::renameDirection(const QString& projectId, const QString& from, const QString& to) const
{
    const QString target = demo::trimmed(to);
    if (target.isEmpty())
        fail(u"bad_request"_s, u"пустое имя направления"_s);
    const DirectionsBody result = locked([&](MockV2Data& d) {
        ProjectDetail& p = projectOrFail(d, projectId);
        for (QString& entry : p.directions)
            if (demo::equalText(entry, from))
                entry = target;
        // Renaming to a name already in the list merges the two: with A, B, C, renaming C to A
        // gives A, B, A and then A, B.
        p.directions = withoutRepeats(p.directions);
        return DirectionsBody{p.directions};
    });
    // Runs second because an unknown project has already failed above, before any feature is
    // touched. Features of other projects keep a direction of the same name.
    locked([&](MockV2Data& d) {
        for (Feature& f : d.features)
            if (f.projectId == projectId && demo::equalText(f.direction, from))
                f.direction = target;
    });
    return result;
}

CleanupResponse MockV2::cleanupSuggestions() const
{
    const QSet<QString> accepted = locked([](const MockV2Data& d) { return d.cleanupAccepted; });
    QList<QString> serviceChats;
    for (const ProjectDetail& p : m_fixtures.projects)
        for (const ServiceChat& c : p.serviceChats)
            serviceChats.append(c.title);
    QString pair = u"Кофейня и Кофейня (старый)"_s;
    CleanupResponse response;
    for (const CleanupTemplate& t : cleanupTemplates) {
        CleanupSuggestion s;
        s.id = QString::fromUtf16(t.id);
        s.kind = t.kind;
        s.title = QString::fromUtf16(t.title);
        s.will = QString::fromUtf16(t.will);
        s.buttonTitle = QString::fromUtf16(t.buttonTitle);
        // At most 20 chat titles are listed, and the count and subtitle below are taken from this
        // shortened list: 25 chats give a count of 20.
        s.details = t.kind == CleanupKind::serviceChats ? serviceChats.mid(0, 20) : QList<QString>{pair};
        s.count = s.details.size();
        s.subtitle = QString::number(s.count) + u" шт."_s;
        s.accepted = accepted.contains(s.id);
        response.suggestions.append(s);
    }
    response.applyEnabled = false;
    return response;
}

CleanupApplyResponse MockV2::applyCleanup(const QString& id) const
{
    const CleanupResponse all = cleanupSuggestions();
    const auto found = std::find_if(all.suggestions.cbegin(), all.suggestions.cend(),
                                    [&](const CleanupSuggestion& s) { return s.id == id; });
    if (found == all.suggestions.cend())
        fail(u"not_found"_s, u"такого предложения нет"_s);
    // Accepted ids form a set, so applying the same suggestion again changes nothing; the next
    // cleanupSuggestions call shows it as accepted.
    locked([&](MockV2Data& d) { d.cleanupAccepted.insert(id); });
    return CleanupApplyResponse{id, false, true, QList<QString>{found->will} + found->details,
                                u"Подставные данные: ничего не изменено"_s};
}

} // namespace zuvex
