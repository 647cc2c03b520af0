/*
 * Turns raw registry bytes into a typed RegValue and offers typed reads on top of a
 * RegistrySource. The type number decides which field decodeRegistryValue fills; the reg functions
 * fetch a value from the source, pass its error on unchanged, check the type and return the one
 * field that goes with it. The checks matter because a field that does not belong to the type
 * holds just its default, so an unchecked read would look like an empty text or a zero.
 */
#include "platform/registry.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf16.h"

namespace qv {

namespace {

const Error kUnexpectedType("tipo de valor inesperado");

// The UTF-16 units of data; an odd last byte is not part of any.
std::u16string units(std::span<const std::uint8_t> data) {
    // Halving rounds down: 5 bytes give 2 units, and the loop below never reaches the fifth.
    std::u16string out(data.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    return out;
}

std::uint64_t littleEndian(std::span<const std::uint8_t> data, size_t width) {
    std::uint64_t n = 0;
    // Stops at width or at the end of data, whichever comes first, so 34 12 read with width 4
    // gives 0x1234. The byte is widened before the shift because shifts go up to 56 bits, more
    // than an int holds.
    for (size_t i = 0; i < width && i < data.size(); ++i) n |= std::uint64_t(data[i]) << (8 * i);
    return n;
}

}  // namespace

RegValue decodeRegistryValue(std::uint32_t type, std::span<const std::uint8_t> data) {
    enum : std::uint32_t { kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7, kQword = 11 };
    RegValue v;
    switch (type) {
    case kSz:
    case kExpandSz: {
        // A writer may store bytes past the terminator; the text is what a
        // program reading the value as a string would see.
        std::u16string text = units(data);
        // Without a zero, find gives npos, the largest size_t, and min then keeps the full length.
        text.resize(std::min(text.size(), text.find(u'\0')));
        v.type = type == kSz ? RegType::String : RegType::ExpandString;
        v.text = capText(fromUTF16(text), kMaxOutsideText);
        break;
    }
    case kDword:
        v.type = RegType::Dword;
        v.number = littleEndian(data, 4);
        break;
    case kQword:
        v.type = RegType::Qword;
        v.number = littleEndian(data, 8);
        break;
    case kMultiSz: {
        // Texts stored with or without their terminating zeros.
        std::u16string all = units(data);
        while (!all.empty() && all.back() == u'\0') all.pop_back();
        v.type = RegType::MultiString;
        size_t start = 0;
        // An empty text between two others is kept: the units a 0 0 b give "a", "" and "b". The
        // last text has no zero after it, so its end is all.size() and start then moves past the
        // end, which stops the loop.
        while (start < all.size()) {
            size_t end = std::min(all.size(), all.find(u'\0', start));
            v.texts.push_back(capText(fromUTF16(std::u16string_view(all).substr(start, end - start)), kMaxOutsideText));
            start = end + 1;
        }
        break;
    }
    default:
        // Type numbers without a case of their own become Other, with their bytes kept as stored.
        v.type = type == kBinary ? RegType::Binary : RegType::Other;
        v.bytes.assign(data.begin(), data.end());
        break;
    }
    return v;
}

Result<std::string> regString(RegistrySource& reg, RegRoot root, std::string_view path, std::string_view name) {
    auto v = reg.value(root, path, name);
    if (!v.ok()) return v.error();
    if (v->type != RegType::String && v->type != RegType::ExpandString) return kUnexpectedType;
    return v->text;
}

Result<std::uint64_t> regInteger(RegistrySource& reg, RegRoot root, std::string_view path, std::string_view name) {
    auto v = reg.value(root, path, name);
    if (!v.ok()) return v.error();
    if (v->type != RegType::Dword && v->type != RegType::Qword) return kUnexpectedType;
    return v->number;
}

Result<std::vector<std::uint8_t>> regBinary(RegistrySource& reg, RegRoot root, std::string_view path,
                                            std::string_view name) {
    auto v = reg.value(root, path, name);
    if (!v.ok()) return v.error();
    if (v->type != RegType::Binary) return kUnexpectedType;
    return v->bytes;
}

Result<std::vector<std::string>> regStrings(RegistrySource& reg, RegRoot root, std::string_view path,
                                            std::string_view name) {
    auto v = reg.value(root, path, name);
    if (!v.ok()) return v.error();
    if (v->type != RegType::MultiString) return kUnexpectedType;
    return v->texts;
}

}  // namespace qv
