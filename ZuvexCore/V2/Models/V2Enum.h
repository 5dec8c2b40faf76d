#pragma once

// The common form of every V2 string enum: its wire texts are its case names, its last case is
// `unknown`, and decoding maps any text it does not know to `unknown`. Construction from a raw
// value (json::enumFromWire) is exact and has no fallback.
//
//   enum class ColorToken { orvel, tovi, unknown };
//   ZUVEX_V2_ENUM(ColorToken, orvel, tovi, unknown)              // at namespace scope
//   struct Tariff { enum class Kind { personal, unknown };
//                   ZUVEX_V2_NESTED_ENUM(Kind, personal, unknown) };  // inside the record

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QHash>

#include <array>
#include <concepts>

#define ZUVEX_V2_ENUM(E, ...)                                                                      \
    BOOST_DESCRIBE_ENUM(E, __VA_ARGS__)                                                            \
    [[maybe_unused]] constexpr bool isV2Enum(E*) { return true; }

#define ZUVEX_V2_NESTED_ENUM(E, ...)                                                               \
    BOOST_DESCRIBE_NESTED_ENUM(E, __VA_ARGS__)                                                     \
    [[maybe_unused]] friend constexpr bool isV2Enum(E*) { return true; }

namespace zuvex::V2 {

template<class E>
concept V2Enum = std::is_enum_v<E> && requires {
    { isV2Enum(static_cast<E*>(nullptr)) } -> std::same_as<bool>;
};

namespace detail {

template<class E>
constexpr auto v2EnumCases()
{
    using D = boost::describe::describe_enumerators<E>;
    std::array<JsonEnumCase<E>, boost::mp11::mp_size<D>::value> cases{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<D>([&](auto d) { cases[i++] = JsonEnumCase<E>{d.value, d.name}; });
    return cases;
}

} // namespace detail

//! Hashes the raw value text, as equality compares the case.
template<V2Enum E>
size_t qHash(E value, size_t seed = 0) noexcept
{
    return ::qHash(json::enumToWire(value), seed);
}

} // namespace zuvex::V2

namespace zuvex {

template<V2::V2Enum E>
struct JsonEnum<E>
{
    static constexpr auto cases = V2::detail::v2EnumCases<E>();
    static_assert(cases.size() > 0 && cases.back().value == E::unknown && cases.back().wire == "unknown",
                  "a V2 enum lists every case and ends with `unknown`");
    static constexpr E fallback = E::unknown;
};

} // namespace zuvex

namespace zuvex::V2 {

//! Every case of a V2 enum in declaration order; `unknown` is last.
template<V2Enum E>
constexpr auto allCases()
{
    constexpr auto& cases = JsonEnum<E>::cases;
    std::array<E, cases.size()> out{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        out[i] = cases[i].value;
    return out;
}

} // namespace zuvex::V2
