#pragma once

#include <QJsonObject>

namespace zuvex::console {

class TestConsole;

//! A small data set for trying the app by hand: a couple of projects and one session with a few
//! events. The shapes are provisional until the console's routes are written.
class DemoData
{
public:
    //! {"projects":[...], "sessions":[{..., "events":[...]}]}
    static QJsonObject json();
    //! Loads the sessions' events and adds read-only routes that serve the set.
    static void install(TestConsole& console);
};

} // namespace zuvex::console
