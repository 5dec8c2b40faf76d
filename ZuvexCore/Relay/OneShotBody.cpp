#include "ZuvexCore/Relay/OneShotBody.h"

#include <algorithm>
#include <cstring>

namespace zuvex {

OneShotBody::OneShotBody(QByteArray bytes, QObject* parent)
    : QIODevice(parent)
    , m_bytes(std::move(bytes))
    , m_size(m_bytes.size())
{
    // Unbuffered: what Qt has read is what it has taken, so the position never runs ahead.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

OneShotBody::OneShotBody(std::unique_ptr<QIODevice> source, QObject* parent)
    : QIODevice(parent)
    , m_source(std::move(source))
    , m_size(m_source && m_source->isReadable() ? m_source->size() - m_source->pos() : 0)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool OneShotBody::seek(qint64 pos)
{
    // Only forwards from where reading stands: going back would send bytes again.
    if (pos < m_read || pos > m_size)
        return false;
    if (m_source && pos > m_read && !m_source->skip(pos - m_read))
        return false;
    m_read = pos;
    return QIODevice::seek(pos);
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, m_size - m_read);
    if (count <= 0)
        return count == 0 && maxSize > 0 ? -1 : 0;
    if (m_source) {
        const qint64 got = m_source->read(data, count);
        if (got <= 0)
            return -1; // the file ended before its measured size, or cannot be read any more
        m_read += got;
        return got;
    }
    std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
    m_read += count;
    return count;
}

qint64 OneShotBody::writeData(const char*, qint64)
{
    return -1;
}

} // namespace zuvex
