#pragma once

namespace zuvex {

//! Whether this machine can authenticate its owner: a fingerprint service answers on the
//! system bus (net.reactivated.Fprint), or the account has a password (the accounts service's
//! PasswordMode). Blocking D-Bus calls with a short timeout, no event loop; false without a bus.
bool ownerCanAuthenticate();

} // namespace zuvex
