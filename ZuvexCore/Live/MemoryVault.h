#pragma once

#include "ZuvexCore/Live/CredentialsVault.h"

namespace zuvex {

//! A vault that keeps its credentials only as long as it lives. Used from one thread at a time.
class MemoryVault final : public CredentialsVault
{
public:
    explicit MemoryVault(std::optional<RelayCredentials> stored = std::nullopt);

    std::optional<RelayCredentials> load() override;
    bool save(const RelayCredentials& credentials) override;
    void clear() override;

private:
    std::optional<RelayCredentials> m_stored;
};

} // namespace zuvex
