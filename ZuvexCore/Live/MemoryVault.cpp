/*
 * Holds the credentials in one optional, which a save replaces and a clear empties, so nothing is
 * written outside the object.
 */
#include "ZuvexCore/Live/MemoryVault.h"

namespace zuvex {

MemoryVault::MemoryVault(std::optional<RelayCredentials> stored)
    : m_stored(std::move(stored))
{
}

std::optional<RelayCredentials> MemoryVault::load()
{
    return m_stored;
}

bool MemoryVault::save(const RelayCredentials& credentials)
{
    m_stored = credentials;
    return true;
}

void MemoryVault::clear()
{
    m_stored.reset();
}

} // namespace zuvex
