#pragma once
// One description per record drives both JSON directions: each record has a
// describe() overload listing its members in order with their JSON keys.
#include <string_view>

namespace qv {

enum FieldFlags : unsigned {
    kPlain = 0,
    kOmitEmpty = 1,  // left out of the object when it holds "", an empty list or false
};

template <class C, class M>
struct Field {
    std::string_view key;
    M C::*member;
    unsigned flags;
};

template <class C, class M>
constexpr Field<C, M> field(std::string_view key, M C::*member, unsigned flags = kPlain) {
    return {key, member, flags};
}

template <class T>
concept Record = requires { describe(static_cast<T*>(nullptr)); };

}  // namespace qv
