/*
 * Turns a phrase into a one-item dispatch, carries it through correction, confirmation or
 * cancellation, and keeps the demo's notification settings and single registered device. The state
 * lives in the MockV2Data that locked hands to a lambda, which is how const methods can still
 * change it. A dispatch starts as proposed; when no project was found, its item carries a question
 * that correctDispatchItem has to clear before confirmDispatch accepts it. Confirmed and cancelled
 * dispatches refuse further changes, and only confirmed ones reach recentDispatches. Uploads and
 * test notifications just build a reply: no bytes are stored and no push is sent.
 */
#include "ZuvexCore/V2/Demo/DemoText.h"
#include "ZuvexCore/V2/Demo/MockV2.h"

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

const QString MockV2::attachmentsFolder = u"/srv/zuvex/inbox/"_s;

namespace {

using demo::fail;

[[noreturn]] void badRequest(const QString& message)
{
    fail(u"bad_request"_s, message);
}

// Returns a reference into d.dispatches, so callers can edit the stored dispatch in place. Use it
// only inside the locked lambda and before anything is appended to the list, since an append may
// move the elements.
DispatchResult& dispatchOrFail(MockV2Data& d, const QString& id)
{
    for (DispatchResult& x : d.dispatches)
        if (x.id == id)
            return x;
    fail(u"not_found"_s, u"раскладка не найдена"_s);
}

// Gate shared by correction, confirmation and cancellation. It makes confirmed and cancelled
// final, so a second confirmation fails instead of returning the links again.
void requireProposed(const DispatchResult& x)
{
    if (x.state != DispatchState::proposed)
        fail(u"not_proposed"_s, u"раскладка уже поставлена или отменена"_s);
}

// A plain substring test in which an empty text is contained in nothing.
bool contains(const QString& text, const QString& part)
{
    // QString::contains is true for an empty argument, so without the first test a project with an
    // empty name would match whatever phrase came in.
    return !part.isEmpty() && text.contains(part);
}

QList<NotifyDevice> sampleDevices()
{
    return {
        NotifyDevice{u"sample-mac"_s, u"MacBook Ирины"_s, DevicePlatform::macos, u"example.zuvex.desktop"_s, false,
                     u"2026-10-17T21:40:00+03:00"_s, false},
        NotifyDevice{u"sample-web"_s, u"Веб-кабинет в браузере"_s, DevicePlatform::unknown, u"web"_s, false,
                     u"2026-10-16T09:15:00+03:00"_s, false},
    };
}

} // namespace

// Picks the project by the requested id first, then by looking for a project name or id inside the
// phrase. An id that matches nothing is not an error here, unlike in correctDispatchItem; it just
// falls through to the text search.
DispatchResult MockV2::createDispatch(const DispatchRequest& request) const
{
    const QString text = demo::trimmed(request.text);
    if (text.isEmpty())
        fail(u"text_required"_s, u"Пустая фраза"_s);
    const QString stamp = nowStamp();
    return locked([&](MockV2Data& d) {
        // Points into d.projects, which this lambda never changes, so the pointer stays valid
        // until the item is filled.
        const ProjectDetail* chosen = nullptr;
        if (request.projectId)
            for (const ProjectDetail& p : d.projects)
                if (!chosen && p.id == *request.projectId)
                    chosen = &p;
        if (!chosen) {
            // Both sides are lowered, so letter case doesn't matter. The first project in list
            // order wins: with projects "Shop" and "Shop Admin", the phrase "fix shop admin" picks
            // "Shop".
            const QString lowered = demo::lowerCased(text);
            for (const ProjectDetail& p : d.projects)
                if (!chosen
                    && (contains(lowered, demo::lowerCased(p.name)) || contains(lowered, demo::lowerCased(p.id))))
                    chosen = &p;
        }
        // Answers for the clarifying question: up to three active projects in list order, then an
        // option with no project id, so the list is never empty.
        QList<DispatchOption> options;
        for (const ProjectDetail& p : d.projects)
            if (p.state == ProjectState::active && options.size() < 3)
                options.append(DispatchOption{p.id, p.name});
        options.append(DispatchOption{std::nullopt, u"Без проекта"_s});

        DispatchResult x;
        x.id = u"dispatch-"_s + QString::number(d.nextSerial());
        DispatchItem item;
        // The dispatch gets exactly one item, numbered 0: serial 12 gives "dispatch-12" and
        // "dispatch-12-0".
        item.id = x.id + u"-0"_s;
        item.text = text;
        // Only the title is cut to 80 characters; the item and the dispatch keep the full trimmed
        // phrase.
        item.title = demo::characterPrefix(text, 80);
        item.kind = DispatchKind::small;
        if (chosen) {
            item.projectId = chosen->id;
            item.projectName = chosen->name;
            item.reason = u"в фразе названо «"_s + chosen->name + u"»"_s;
            item.confidence = 0.9;
        } else {
            item.reason = u"в фразе нет имени проекта"_s;
            item.confidence = 0.3;
            // The presence of clarify is what makes confirmDispatch refuse; the low confidence
            // value alone blocks nothing.
            item.clarify = DispatchClarify{u"К какому проекту это?"_s, options};
        }
        x.createdAt = stamp;
        x.text = text;
        x.source = request.source.value_or(DispatchSource::text);
        x.state = DispatchState::proposed;
        x.engine = DispatchResult::Engine::fallback;
        x.items = {item};
        d.dispatches.append(x);
        return x;
    });
}

DispatchResult MockV2::dispatchResult(const QString& id) const
{
    return locked([&](MockV2Data& d) { return dispatchOrFail(d, id); });
}

// Runs its checks before the first write, because item points into the stored dispatch and a later
// failure would leave it half changed.
DispatchResult MockV2::correctDispatchItem(const QString& dispatchId, const QString& itemId,
                                           const DispatchCorrection& correction) const
{
    return locked([&](MockV2Data& d) {
        DispatchResult& x = dispatchOrFail(d, dispatchId);
        requireProposed(x);
        const auto item =
            std::find_if(x.items.begin(), x.items.end(), [&](const DispatchItem& i) { return i.id == itemId; });
        if (item == x.items.end())
            fail(u"item_not_found"_s, u"дело не найдено"_s);
        // An absent kind compares unequal to unknown and passes, so the item then keeps the kind
        // it had.
        if (correction.kind == DispatchKind::unknown)
            fail(u"bad_kind"_s, u"незнакомый вид дела"_s);
        const ProjectDetail* project = nullptr;
        if (correction.projectId) {
            for (const ProjectDetail& p : d.projects)
                if (!project && p.id == *correction.projectId)
                    project = &p;
            if (!project)
                fail(u"bad_project"_s, u"такого проекта нет"_s);
        }
        if (correction.kind)
            item->kind = *correction.kind;
        // The project is overwritten by each correction. Without a projectId the item loses its
        // old project, even if only the kind was meant to change, and takes newProjectName as its
        // label.
        if (project) {
            item->projectId = project->id;
            item->projectName = project->name;
        } else {
            item->projectId.reset();
            item->projectName = correction.newProjectName;
        }
        item->reason = u"выбрал владелец"_s;
        item->confidence = 1.0;
        // Clearing the question is what lets confirmDispatch proceed, also when the owner chose no
        // project.
        item->clarify.reset();
        item->corrected = true;
        return x;
    });
}

DispatchConfirmResponse MockV2::confirmDispatch(const QString& id) const
{
    // The lambda returns a copy, so the links below are built from a snapshot, outside locked.
    const DispatchResult confirmed = locked([&](MockV2Data& d) {
        DispatchResult& x = dispatchOrFail(d, id);
        requireProposed(x);
        if (std::any_of(x.items.cbegin(), x.items.cend(), [](const DispatchItem& i) { return i.clarify.has_value(); }))
            fail(u"unclear"_s, u"сначала ответьте на уточняющий вопрос"_s);
        x.state = DispatchState::confirmed;
        return x;
    });
    DispatchConfirmResponse response{confirmed, {}};
    for (const DispatchItem& item : confirmed.items) {
        ScreenLink link;
        // The choice depends on projectId alone: an item corrected to a new project name still has
        // no id and gets the second screen.
        link.screen = item.projectId ? u"D2"_s : u"G3"_s;
        link.projectId = item.projectId;
        response.links.append(link);
    }
    return response;
}

DispatchResult MockV2::cancelDispatch(const QString& id) const
{
    return locked([&](MockV2Data& d) {
        DispatchResult& x = dispatchOrFail(d, id);
        requireProposed(x);
        x.state = DispatchState::cancelled;
        return x;
    });
}

DispatchRecentResponse MockV2::recentDispatches() const
{
    return locked([](const MockV2Data& d) {
        DispatchRecentResponse recent;
        // createDispatch appends, so walking backwards lists the latest dispatches first; items
        // within one dispatch keep their own order.
        for (auto x = d.dispatches.crbegin(); x != d.dispatches.crend(); ++x) {
            if (x->state != DispatchState::confirmed)
                continue;
            for (const DispatchItem& i : x->items)
                recent.items.append(
                    DispatchRecentItem{x->id, i.id, i.title, i.kind, i.projectId, i.projectName, x->createdAt});
        }
        return recent;
    });
}

UploadedFile MockV2::uploadDispatchFile(const QString& name, const QByteArray& data) const
{
    if (data.isEmpty())
        badRequest(u"пустой файл"_s);
    // Keeps only the last path piece: "a/b/c.txt" becomes "c.txt". Empty pieces are skipped, so ""
    // and "/" leave nothing and get the fallback name.
    const QStringList pieces = name.split(u'/', Qt::SkipEmptyParts);
    const QString base = pieces.isEmpty() ? u"файл"_s : pieces.last();
    return UploadedFile{attachmentsFolder + todayString() + u'-' + base, base, data.size()};
}

// There is one device slot with a fixed id, so registering again replaces the previous device. Of
// the token only its presence is kept, not its value.
NotifyDevice MockV2::registerDevice(const DeviceRegistration& registration) const
{
    if (demo::spaceTrimmed(registration.bundleId).isEmpty())
        badRequest(u"нет bundleId"_s);
    if (registration.platform == DevicePlatform::unknown)
        badRequest(u"незнакомая платформа"_s);
    const NotifyDevice device{u"this-device"_s,
                              u"Это устройство"_s,
                              registration.platform,
                              registration.bundleId,
                              registration.apnsToken.has_value(),
                              nowStamp(),
                              true};
    locked([&](MockV2Data& d) { d.device = device; });
    return device;
}

void MockV2::unregisterDevice() const
{
    locked([](MockV2Data& d) { d.device.reset(); });
}

bool MockV2::sendPresence(bool active, std::optional<qint64>) const
{
    return active;
}

NotifySettings MockV2::notifySettings() const
{
    return locked([](const MockV2Data& d) { return d.notify; });
}

NotifySettings MockV2::saveNotifySettings(const NotifySettings& settings) const
{
    locked([&](MockV2Data& d) { d.notify = settings; });
    return settings;
}

// The registered device comes first, followed by the fixed samples. Only the registered one can
// become a target, and only when it is pushable.
NotifyDevicesResponse MockV2::notifyDevices() const
{
    const auto device = locked([](const MockV2Data& d) { return d.device; });
    NotifyDevicesResponse response;
    if (device)
        response.devices.append(*device);
    response.devices += sampleDevices();
    if (device && device->pushable)
        response.targetDeviceIds.append(device->deviceId);
    return response;
}

NotifyTestResponse MockV2::sendTestNotification(NotifyKind kind) const
{
    if (kind == NotifyKind::unknown)
        badRequest(u"незнакомый вид"_s);
    // With no registered device the response has no deliveries; otherwise it holds one, whose text
    // says that nothing was sent.
    const auto device = locked([](const MockV2Data& d) { return d.device; });
    NotifyTestResponse response;
    if (device)
        response.deliveries.append(PushDelivery{device->deviceId, false, u"подставные данные: пуш не отправлялся"_s});
    return response;
}

} // namespace zuvex
