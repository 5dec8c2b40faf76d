#include "App/State/StudioPictures.h"

#include "ZuvexCore/Cabinet/GalleryAPI.h"

namespace zuvex {

bool StudioPictures::connected() const
{
    return store() && store()->api();
}

void StudioPictures::fetch(const QString& path)
{
    QCoro::Task<void> task = load(path);
    Q_UNUSED(task);
}

QCoro::Task<void> StudioPictures::load(QString path)
{
    auto answer = tryRun<QByteArray>(
        m_calls[path], [path](RelayAPI& api) { return GalleryAPI::studioImage(api, path); },
        [this, path](QByteArray bytes) { Q_EMIT arrived(path, bytes); },
        [this, path](const QString&) { Q_EMIT missing(path); });
    // Only an answer that counted may end the entry, and only while no newer request holds it.
    if (!co_await answer)
        co_return;
    if (const auto it = m_calls.find(path); it != m_calls.end() && !it->second.running())
        m_calls.erase(it);
}

} // namespace zuvex
