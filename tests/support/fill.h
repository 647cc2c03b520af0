#pragma once
// Fills every member of a record with distinct non-default values, walking the
// same field descriptions the JSON code uses, so round trips cover each field.
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "model/report.h"

namespace qv::testing {

template <class T>
void fillAll(T& v, int& seed, int depth = 0);

template <class T>
void fillValue(T& v, int& seed, int depth) {
    ++seed;
    if constexpr (std::is_same_v<T, std::string>) {
        v = "v" + std::to_string(seed) + " ação <&> \"q\"";
    } else if constexpr (std::is_same_v<T, Level>) {
        v = static_cast<Level>(1 + seed % static_cast<int>(Level::Limited));  // every word but the empty one
    } else if constexpr (std::is_same_v<T, Presence>) {
        v = static_cast<Presence>(1 + seed % 2);  // "absent" or "present", never the default
    } else if constexpr (std::is_same_v<T, bool>) {
        v = seed % 2 == 0;
    } else if constexpr (std::is_integral_v<T>) {
        v = static_cast<T>(std::is_signed_v<T> ? -seed : seed);
    } else if constexpr (std::is_floating_point_v<T>) {
        v = seed + 0.25;
    } else {
        fillAll(v, seed, depth);
    }
}

template <class T>
void fillValue(std::optional<T>& v, int& seed, int depth) {
    T inner{};
    fillValue(inner, seed, depth);
    v = inner;
}

template <class T>
void fillValue(List<T>& v, int& seed, int depth) {
    v.setEmpty();
    if (depth > 2) return;  // keeps the recursive folder tree small
    for (int i = 0; i < 2; ++i) {
        T item{};
        fillValue(item, seed, depth + 1);
        v.push_back(item);
    }
}

template <class T>
void fillAll(T& v, int& seed, int depth) {
    std::apply([&](const auto&... f) { (fillValue(v.*(f.member), seed, depth), ...); },
               describe(static_cast<T*>(nullptr)));
}

inline Report fullReport() {
    Report r = NewReport("quorvex", "0.5.1");
    int seed = 0;
    fillAll(r, seed);
    return r;
}

}  // namespace qv::testing
