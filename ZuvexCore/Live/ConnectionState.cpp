/*
 * Builds each state through a named factory over one private constructor, so that text can enter
 * only with `offline`. Equality compares that text too: two offline states with different texts
 * differ.
 */
#include "ZuvexCore/Live/ConnectionState.h"

namespace zuvex {

ConnectionState::ConnectionState(Case c, QString text)
    : m_case(c)
    , m_text(std::move(text))
{
}

ConnectionState ConnectionState::offline(QString text)
{
    return ConnectionState(Case::offline, std::move(text));
}

ConnectionState ConnectionState::notPaired()
{
    return ConnectionState(Case::notPaired, {});
}

ConnectionState ConnectionState::connecting()
{
    return ConnectionState(Case::connecting, {});
}

ConnectionState ConnectionState::online()
{
    return ConnectionState(Case::online, {});
}

} // namespace zuvex
