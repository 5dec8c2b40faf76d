#pragma once

// One hash for every described model, over the same members its defaulted operator== compares,
// so that equal models hash alike and any model can key a QHash or fill a QSet.

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMap>

#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include <concepts>
#include <optional>
#include <type_traits>

namespace zuvex {

namespace modelhash {

template<class T>
struct IsOptional : std::false_type
{
};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type
{
};
template<class T>
struct IsList : std::false_type
{
};
template<class T>
struct IsList<QList<T>> : std::true_type
{
};
template<class T>
struct IsMap : std::false_type
{
};
template<class K, class V>
struct IsMap<QMap<K, V>> : std::true_type
{
};

// A namespace whose models compare by a rule of their own declares `hashesByOwnRule(const T*)`
// beside them; argument-dependent lookup finds it for those models only.
template<class T>
concept OwnRule = requires(const T* p) {
    { hashesByOwnRule(p) } -> std::same_as<bool>;
};

template<class T>
concept Described = std::is_class_v<T> && !std::is_union_v<T> && boost::describe::has_describe_members<T>::value
                    && !OwnRule<T>;

template<class T>
size_t member(const T& value, size_t seed);

template<class T>
size_t members(const T& value, size_t seed)
{
    using Ds = boost::describe::describe_members<T, boost::describe::mod_public | boost::describe::mod_inherited>;
    size_t h = seed;
    boost::mp11::mp_for_each<Ds>([&](auto d) { h = member(value.*d.pointer, h); });
    return h;
}

template<class T>
size_t member(const T& value, size_t seed)
{
    if constexpr (Described<T>) {
        return members(value, seed);
    } else if constexpr (IsOptional<T>::value) {
        return value ? member(*value, ::qHash(1, seed)) : ::qHash(0, seed);
    } else if constexpr (IsList<T>::value) {
        size_t h = ::qHash(value.size(), seed);
        for (const auto& element : value)
            h = member(element, h);
        return h;
    } else if constexpr (IsMap<T>::value) {
        size_t h = ::qHash(value.size(), seed);
        for (auto it = value.begin(); it != value.end(); ++it)
            h = member(it.value(), member(it.key(), h));
        return h;
    } else if constexpr (std::is_enum_v<T>) {
        return ::qHash(std::underlying_type_t<T>(value), seed);
    } else if constexpr (std::is_floating_point_v<T>) {
        return ::qHash(value == 0 ? T(0) : value, seed); // both zeros alike, as they compare
    } else if constexpr (std::is_arithmetic_v<T>) {
        return ::qHash(value, seed);
    } else {
        using ::qHash;
        return qHash(value, seed);
    }
}

} // namespace modelhash

//! Agrees with the model's memberwise operator==. The seed has no default: with one, Qt's own
//! seeded qHash wrapper would make every call ambiguous.
template<modelhash::Described T>
size_t qHash(const T& value, size_t seed)
{
    return modelhash::members(value, seed);
}

} // namespace zuvex
