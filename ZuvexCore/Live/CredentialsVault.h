#pragma once

#include "ZuvexCore/Live/RelayCredentials.h"

#include <QCoroTask>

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

    //! `save` and `clear` awaited without holding up the caller's thread while the vault waits
    //! (a keychain asking to be unlocked, say); by default the plain calls. Each starts its work
    //! before it first suspends, so calls made one after another take effect in that order. They
    //! touch the vault only until then: the vault may go while they wait.
    virtual QCoro::Task<bool> saveWithoutBlocking(RelayCredentials credentials) { co_return save(credentials); }
    //! `load` awaited the same way; unlike the two above, the vault must outlive it.
    virtual QCoro::Task<std::optional<RelayCredentials>> loadWithoutBlocking() { co_return load(); }
    virtual QCoro::Task<void> clearWithoutBlocking()
    {
        clear();
        co_return;
    }
};

} // namespace zuvex
