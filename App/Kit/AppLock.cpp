/*
 * Works out once, in the constructor, whether the app starts locked, from a stored preference and
 * a check supplied by the caller.
 */
#include "App/Kit/AppLock.h"

#include "App/Platform/Preferences.h"

using namespace Qt::StringLiterals;

namespace zuvex {

AppLock::AppLock(Preferences* preferences, const OwnerCheck& canAuthenticateOwner, QObject* parent)
    : QObject(parent)
{
    // The order matters: the check runs only with the preference on, and an empty std::function,
    // which would throw when called, is ruled out first.
    m_locked = faceIDEnabled(preferences) && canAuthenticateOwner && canAuthenticateOwner();
}

bool AppLock::faceIDEnabled(const Preferences* preferences)
{
    return preferences->boolValue(u"zuvex.faceid"_s).value_or(false);
}

} // namespace zuvex
