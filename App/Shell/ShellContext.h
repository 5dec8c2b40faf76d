#pragma once

#include "ZuvexCore/Support/Clock.h"

namespace zuvex {

class AppNotifications;
class Preferences;
class RelayStore;
class Workspace;

//! What every part of the shell works with; all of it outlives the shell's widgets.
struct ShellContext
{
    RelayStore* store = nullptr;
    Workspace* workspace = nullptr;
    Preferences* preferences = nullptr;
    AppNotifications* center = nullptr;
    Clock* clock = Clock::system();
};

} // namespace zuvex
