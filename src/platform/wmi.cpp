/*
 * Converts loosely typed WMI property values into the exact C++ types that records ask for. Each
 * readWmi overload resets its output, looks the property up in the row and returns an empty Error
 * when it is absent or null. The unsigned overloads share readUnsigned; it and the list reader get
 * their numbers from integerOf, which reduces integers, whole reals and decimal texts to a sign
 * and a magnitude, and then check the range of their own target. Refusals go through
 * cannotConvert, which words the value with WmiValue::describe. cleanWMI stands apart and blanks
 * placeholder texts.
 */
#include "platform/wmi.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/text.h"

namespace qv {

namespace {

using Kind = WmiValue::Kind;

Error cannotConvert(std::string_view name, const WmiValue& v, const char* target) {
    return Error(qv::sprintf("propriedade %.*s: não é possível converter %s em %s", static_cast<int>(name.size()),
                             name.data(), v.describe().c_str(), target));
}

// The integer a value holds, as sign and magnitude so that the whole uint64
// and int64 ranges fit. Texts are parsed as decimal (the service sends 64-bit
// integers as text); reals count when they are whole.
struct IntegerValue {
    bool ok = false;
    bool negative = false;
    std::uint64_t magnitude = 0;
};

IntegerValue integerOf(const WmiValue& v) {
    IntegerValue r;
    switch (v.kind) {
    case Kind::Int:
        r.ok = true;
        r.negative = v.integer < 0;
        // Negating the smallest int64 would overflow, so 1 is added before the negation and again
        // after it: -5 goes to -4, then 4, then 5.
        r.magnitude = r.negative ? static_cast<std::uint64_t>(-(v.integer + 1)) + 1 : static_cast<std::uint64_t>(v.integer);
        break;
    case Kind::UInt:
        r.ok = true;
        r.magnitude = v.unsignedInt;
        break;
    case Kind::Real:
        // 1.8e19 lies just under 2^64 (about 1.845e19), so the cast below stays in range; a
        // fraction, an infinity or a NaN leaves ok false.
        if (std::isfinite(v.real) && v.real == std::trunc(v.real) && std::fabs(v.real) < 1.8e19) {
            r.ok = true;
            r.negative = v.real < 0;
            r.magnitude = static_cast<std::uint64_t>(std::fabs(v.real));
        }
        break;
    case Kind::Text: {
        std::string t = trimSpace(v.text);
        std::string_view s = t;
        // The sign is taken off here because from_chars accepts no plus sign, and no minus for an
        // unsigned type.
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
            r.negative = s[0] == '-';
            s.remove_prefix(1);
        }
        if (s.empty()) break;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), r.magnitude);
        // The whole text must be digits that fit 64 bits: "12 MB" stops early and is refused.
        r.ok = ec == std::errc() && end == s.data() + s.size();
        if (r.magnitude == 0) r.negative = false;
        break;
    }
    default:
        break;
    }
    return r;
}

// Unsigned fields of width bits. A negative value is taken as the two's
// complement of a signed VARIANT of the same width (uint32 properties arrive
// as signed 32-bit integers), so -1 fills a uint32 with 4294967295.
template <class U>
Error readUnsigned(const WmiRow& row, std::string_view name, U& out, const char* target) {
    out = 0;
    const WmiValue* v = row.find(name);
    if (!v || v->kind == Kind::Null) return Error();
    // Blank text counts as absent here, though integerOf would refuse it.
    if (v->kind == Kind::Text && trimSpace(v->text).empty()) return Error();
    IntegerValue n = integerOf(*v);
    if (!n.ok) return cannotConvert(name, *v, target);
    constexpr std::uint64_t max = std::numeric_limits<U>::max();
    if (!n.negative) {
        if (n.magnitude > max) return cannotConvert(name, *v, target);
        out = static_cast<U>(n.magnitude);
        return Error();
    }
    // For uint8 max is 255 and this limit is 128: -1 becomes 255, -128 becomes 128 and -129 is
    // refused.
    constexpr std::uint64_t minMagnitude = max / 2 + 1;  // |signed minimum| of the same width
    if (n.magnitude > minMagnitude) return cannotConvert(name, *v, target);
    out = static_cast<U>(static_cast<U>(0) - static_cast<U>(n.magnitude));
    return Error();
}

std::string textOf(const WmiValue& v) {
    switch (v.kind) {
    case Kind::Bool: return v.boolean ? "true" : "false";
    case Kind::Int: return std::to_string(v.integer);
    case Kind::UInt: return std::to_string(v.unsignedInt);
    case Kind::Real: return qv::sprintf("%.15g", v.real);
    // Null and List do not get here from readWmi, which deals with them first, so this is Text.
    default: return v.text;
    }
}

}  // namespace

std::string WmiValue::describe() const {
    switch (kind) {
    case Kind::Null: return "nulo";
    case Kind::Bool: return qv::sprintf("booleano %s", boolean ? "true" : "false");
    case Kind::Int: return qv::sprintf("inteiro %lld", static_cast<long long>(integer));
    case Kind::UInt: return qv::sprintf("inteiro %llu", static_cast<unsigned long long>(unsignedInt));
    case Kind::Real: return qv::sprintf("real %g", real);
    case Kind::Text: return qv::sprintf("texto \"%s\"", text.c_str());
    case Kind::List: return qv::sprintf("lista de %zu valores", list.size());
    }
    return "?";
}

void WmiRow::set(std::string name, WmiValue value) {
    for (auto& [n, v] : props_) {
        // A repeated name replaces the value but keeps the first spelling and position.
        if (equalFoldASCII(n, name)) {
            v = std::move(value);
            return;
        }
    }
    props_.emplace_back(std::move(name), std::move(value));
}

// The result points into props_, so a later set that adds a property may leave it dangling.
const WmiValue* WmiRow::find(std::string_view name) const {
    for (const auto& [n, v] : props_)
        if (equalFoldASCII(n, name)) return &v;
    return nullptr;
}

Error readWmi(const WmiRow& row, std::string_view name, std::string& out) {
    out.clear();
    const WmiValue* v = row.find(name);
    if (!v || v->kind == Kind::Null) return Error();
    if (v->kind == Kind::List) return cannotConvert(name, *v, "texto");
    out = textOf(*v);
    return Error();
}

Error readWmi(const WmiRow& row, std::string_view name, std::uint8_t& out) {
    return readUnsigned(row, name, out, "inteiro sem sinal de 8 bits");
}
Error readWmi(const WmiRow& row, std::string_view name, std::uint16_t& out) {
    return readUnsigned(row, name, out, "inteiro sem sinal de 16 bits");
}
Error readWmi(const WmiRow& row, std::string_view name, std::uint32_t& out) {
    return readUnsigned(row, name, out, "inteiro sem sinal de 32 bits");
}
Error readWmi(const WmiRow& row, std::string_view name, std::uint64_t& out) {
    return readUnsigned(row, name, out, "inteiro sem sinal de 64 bits");
}

Error readWmi(const WmiRow& row, std::string_view name, bool& out) {
    out = false;
    const WmiValue* v = row.find(name);
    if (!v || v->kind == Kind::Null) return Error();
    // Only a real boolean is taken; the number 1 or the text "true" is an error.
    if (v->kind != Kind::Bool) return cannotConvert(name, *v, "booleano");
    out = v->boolean;
    return Error();
}

Error readWmi(const WmiRow& row, std::string_view name, std::vector<std::int32_t>& out) {
    out.clear();
    const WmiValue* v = row.find(name);
    if (!v || v->kind == Kind::Null) return Error();
    if (v->kind != Kind::List) return cannotConvert(name, *v, "lista de inteiros de 32 bits");
    // Filled apart from out, so that a bad item leaves out empty rather than half filled. A null
    // item is refused too, since integerOf has no number for it.
    std::vector<std::int32_t> items;
    for (const WmiValue& item : v->list) {
        IntegerValue n = integerOf(item);
        bool fits = n.ok && (n.negative ? n.magnitude <= 0x80000000ULL : n.magnitude <= 0x7FFFFFFFULL);
        if (!fits) return cannotConvert(name, item, "inteiro de 32 bits");
        // Negated as int64 because 2147483648, the magnitude of the int32 minimum, does not fit
        // int32.
        items.push_back(n.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(n.magnitude))
                                   : static_cast<std::int32_t>(n.magnitude));
    }
    out = std::move(items);
    return Error();
}

std::string cleanWMI(std::string_view text) {
    // Compared with the lowercased text, so entries must be in lower case. The match is on the
    // whole text: "OEM" is blanked, "OEM 42" is kept.
    static constexpr std::array<std::string_view, 21> placeholders = {
        "0", "n/a", "oem", "none", "null", "o.e.m.", "unknown", "123456789", "undefined", "none provided",
        "not available", "not specified", "default string", "system version", "system manufacturer",
        "system product name", "system serial number", "chassis serial number", "to be filled by o.e.m.",
        "base board serial number", "",
    };
    std::string s = trimSpace(text);
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') return "";
    std::string lower = toLowerASCII(s);
    for (std::string_view p : placeholders)
        if (lower == p) return "";
    return s;
}

}  // namespace qv
