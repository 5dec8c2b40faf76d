/*
 * Turns the error's user text into what()'s C string.
 */
#include "ZuvexCore/V2/Models/APIError.h"

namespace zuvex::V2 {

const char* APIError::what() const noexcept
{
    // Stored in a member so the returned pointer outlives this call.
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}

} // namespace zuvex::V2
