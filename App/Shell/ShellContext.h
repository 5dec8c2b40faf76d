#pragma once

#include "ZuvexCore/Support/Clock.h"

namespace zuvex {

class AppNotifications;
class Notifier;
class Preferences;
class RelayStore;
class Updater;
class Workspace;

//! What every part of the shell works with; all of it outlives the shell's widgets.
struct ShellContext
{
    RelayStore* store = nullptr;
    Workspace* workspace = nullptr;
    Preferences* preferences = nullptr;
    AppNotifications* center = nullptr;
    Clock* clock = Clock::system();
    //! The desktop notifications' gate and poster; null means the process's shared one.
    Notifier* notifier = nullptr;
    //! The update checker; none means no checks are offered.
    Updater* updater = nullptr;
};

} // namespace zuvex
