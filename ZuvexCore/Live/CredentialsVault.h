#pragma once

#include "ZuvexCore/Live/RelayCredentials.h"

#include <optional>

namespace zuvex {

//! Where the connection store keeps its credentials between launches. No operation fails towards
//! the caller: a vault that cannot do its job logs it and carries on.
class CredentialsVault
{
public:
    virtual ~CredentialsVault() = default;

    //! The saved credentials; nothing when none are saved or they cannot be read.
    virtual std::optional<RelayCredentials> load() = 0;
    //! Replaces whatever was saved; false when the credentials could not be kept (they then live
    //! on only in the caller's memory).
    virtual bool save(const RelayCredentials& credentials) = 0;
    //! Forgets the saved credentials.
    virtual void clear() = 0;
};

} // namespace zuvex
