#include "ZuvexCore/Relay/OneShotBody.h"

#include <algorithm>
#include <cstring>

namespace zuvex {

OneShotBody::OneShotBody(QByteArray bytes, QObject* parent)
    : QIODevice(parent)
    , m_bytes(std::move(bytes))
{
    // Unbuffered: what Qt has read is what it has taken, so the position never runs ahead.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool OneShotBody::seek(qint64 pos)
{
    // Only forwards from where reading stands: going back would send bytes again.
    if (pos < m_read || pos > m_bytes.size())
        return false;
    m_read = pos;
    return QIODevice::seek(pos);
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - m_read);
    if (count <= 0)
        return count == 0 && maxSize > 0 ? -1 : 0;
    std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
    m_read += count;
    return count;
}

qint64 OneShotBody::writeData(const char*, qint64)
{
    return -1;
}

} // namespace zuvex
