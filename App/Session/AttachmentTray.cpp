/*
 * Turns added files into list items and tracks their uploads by id. Both upload overloads wrap
 * their data in a Send callback and pass it to start, which appends an item and runs a coroutine
 * that reports back through setProgress and finish. Those two look the item up again on each
 * report, so one that was removed or cleared meanwhile is skipped. Changes to the list are
 * announced with itemsChanged, and the prompt's note is built from the items that have a path.
 */
#include "App/Session/AttachmentTray.h"

#include "ZuvexCore/Live/SessionController.h"

using namespace Qt::StringLiterals;

namespace zuvex {

AttachmentTray::AttachmentTray(QObject* parent)
    : QObject(parent)
{
}

QUuid AttachmentTray::upload(const QString& name, QByteArray data, SessionController* controller)
{
    return start(name, controller, [name, data](SessionController& owner, RelayAPI::Progress progress) {
        return owner.uploadFile(name, data, std::move(progress));
    });
}

QUuid AttachmentTray::upload(const QString& name, std::unique_ptr<QIODevice> source, SessionController* controller)
{
    // A std::function must be copyable and a unique_ptr is not, so the device sits in a shared
    // holder. The callback moves it out, which makes it good for one call.
    auto held = std::make_shared<std::unique_ptr<QIODevice>>(std::move(source));
    return start(name, controller, [name, held](SessionController& owner, RelayAPI::Progress progress) {
        return owner.uploadFile(name, std::move(*held), std::move(progress));
    });
}

QUuid AttachmentTray::start(const QString& name, SessionController* controller, Send send)
{
    const QUuid id = QUuid::createUuid();
    m_items.append(Item{id, name, 0, std::nullopt, false});
    Q_EMIT itemsChanged();
    // Without a controller the item still appears, already failed, and its id is returned as
    // usual.
    if (!controller) {
        finish(id, std::nullopt);
        return id;
    }
    // The lambda captures nothing and takes its state as parameters, because parameters are copied
    // into the coroutine's frame while captures would die with the lambda when start returns.
    auto run = [](QPointer<AttachmentTray> tray, QPointer<SessionController> owner, QUuid item,
                  Send sender) -> QCoro::Task<void> {
        QCoro::Task<std::optional<AttachmentAPI::AttachedFile>> sent = sender(*owner, [tray, item](double fraction) {
            // Progress arrives from the reply's signal: set it later, outside the network code.
            QMetaObject::invokeMethod(
                tray.data(),
                [tray, item, fraction] {
                    if (tray)
                        tray->setProgress(fraction, item);
                },
                Qt::QueuedConnection);
        });
        const std::optional<AttachmentAPI::AttachedFile> answer = co_await sent;
        // The tray may be destroyed during the wait, so the guarded pointer is checked again after
        // it.
        if (tray)
            tray->finish(item, answer ? std::optional<QString>(answer->file) : std::nullopt);
    };
    QCoro::Task<void> task = run(QPointer<AttachmentTray>(this), QPointer<SessionController>(controller), id,
                                 std::move(send));
    Q_UNUSED(task);
    return id;
}

AttachmentTray::Item* AttachmentTray::find(const QUuid& id)
{
    for (Item& item : m_items)
        if (item.id == id)
            return &item;
    return nullptr;
}

void AttachmentTray::setProgress(double progress, const QUuid& id)
{
    // An equal value is dropped too, so a repeated fraction does not signal.
    Item* item = find(id);
    if (!item || item->progress == progress)
        return;
    item->progress = progress;
    Q_EMIT itemsChanged();
}

void AttachmentTray::finish(const QUuid& id, const std::optional<QString>& path)
{
    Item* item = find(id);
    if (!item)
        return;
    if (path) {
        item->path = path;
        item->progress = 1.0;
    } else {
        // A failed item keeps the progress it had reached.
        item->failed = true;
    }
    Q_EMIT itemsChanged();
}

void AttachmentTray::remove(const QUuid& id)
{
    const qsizetype removed = m_items.removeIf([&](const Item& item) { return item.id == id; });
    if (removed > 0)
        Q_EMIT itemsChanged();
}

void AttachmentTray::clear()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    Q_EMIT itemsChanged();
}

void AttachmentTray::restore(const QList<Item>& items)
{
    QList<Item> back;
    // Restoring A, B into a tray holding B, C keeps only A in back, and the result is A, B, C.
    for (const Item& item : items)
        if (!find(item.id))
            back.append(item);
    if (back.isEmpty())
        return;
    m_items = back + m_items;
    Q_EMIT itemsChanged();
}

bool AttachmentTray::isUploading() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const Item& item) { return item.uploading(); });
}

QString AttachmentTray::attachmentNote() const
{
    return note(m_items);
}

QString AttachmentTray::note(const QList<Item>& items)
{
    QStringList lines;
    // Items still uploading or failed have no path and are left out.
    for (const Item& item : items)
        if (item.path)
            lines.append(u"Приложен файл: "_s + *item.path);
    if (lines.isEmpty())
        return {};
    return lines.join(u'\n') + u"\n(посмотри его и удали — он лежит во временной папке вложений)"_s;
}

} // namespace zuvex
