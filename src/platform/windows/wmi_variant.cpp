#include "platform/windows/wmi_variant.h"

#include <charconv>

#include "base/text.h"
#include "platform/windows/com.h"

namespace qv::win {

namespace {

// Integers of CIM's unsigned types travel in signed VARIANTs (uint32 in
// VT_I4, uint16 in VT_I4, uint8 in VT_UI1): put the bits back as the
// property's own type says.
WmiValue integerValue(std::int64_t v, CIMTYPE base) {
    switch (base) {
    case CIM_UINT8: return WmiValue::ofUInt(static_cast<std::uint8_t>(v));
    case CIM_UINT16:
    case CIM_CHAR16: return WmiValue::ofUInt(static_cast<std::uint16_t>(v));
    case CIM_UINT32: return WmiValue::ofUInt(static_cast<std::uint32_t>(v));
    case CIM_UINT64: return WmiValue::ofUInt(static_cast<std::uint64_t>(v));
    default: return WmiValue::ofInt(v);
    }
}

// 64-bit integers travel as text.
WmiValue textValue(BSTR s, CIMTYPE base) {
    std::string text = s ? narrow(std::wstring_view(s, SysStringLen(s))) : std::string();
    const char* b = text.data();
    const char* e = b + text.size();
    if (base == CIM_UINT64) {
        std::uint64_t u = 0;
        auto [p, ec] = std::from_chars(b, e, u);
        if (ec == std::errc() && p == e && !text.empty()) return WmiValue::ofUInt(u);
    } else if (base == CIM_SINT64) {
        std::int64_t i = 0;
        auto [p, ec] = std::from_chars(b, e, i);
        if (ec == std::errc() && p == e && !text.empty()) return WmiValue::ofInt(i);
    }
    return WmiValue::ofText(capText(text, kMaxOutsideText));
}

WmiValue inlineValue(const VARIANT& v, CIMTYPE base);

// One element of a VARIANT's storage, p pointing at it.
WmiValue scalar(VARTYPE vt, const void* p, CIMTYPE base) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return WmiValue::null();
    case VT_BOOL: return WmiValue::ofBool(*static_cast<const VARIANT_BOOL*>(p) != VARIANT_FALSE);
    case VT_I1: return integerValue(*static_cast<const signed char*>(p), base);
    case VT_UI1: return integerValue(*static_cast<const unsigned char*>(p), base);
    case VT_I2: return integerValue(*static_cast<const SHORT*>(p), base);
    case VT_UI2: return integerValue(*static_cast<const USHORT*>(p), base);
    case VT_I4:
    case VT_INT: return integerValue(*static_cast<const LONG*>(p), base);
    case VT_UI4:
    case VT_UINT: return WmiValue::ofUInt(*static_cast<const ULONG*>(p));
    case VT_I8: return integerValue(*static_cast<const LONGLONG*>(p), base);
    case VT_UI8: return WmiValue::ofUInt(*static_cast<const ULONGLONG*>(p));
    case VT_R4: return WmiValue::ofReal(*static_cast<const float*>(p));
    case VT_R8: return WmiValue::ofReal(*static_cast<const double*>(p));
    case VT_BSTR: return textValue(*static_cast<const BSTR*>(p), base);
    // Only as an array element: one level down, and never an array again.
    case VT_VARIANT: return inlineValue(*static_cast<const VARIANT*>(p), base);
    default: return WmiValue::null();  // embedded objects, references and the like: not read by any record
    }
}

// A VARIANT holds a VARIANT only by reference; read by value, it would
// reach past the end of the one it sits in.
WmiValue inlineValue(const VARIANT& v, CIMTYPE base) {
    if (v.vt == VT_VARIANT) return WmiValue::null();
    return scalar(v.vt, &v.bVal, base);
}

// Bytes one element of the type takes in an array; 0 for types never read.
unsigned storageSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_BOOL:
    case VT_I2:
    case VT_UI2: return 2;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
    case VT_R4: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

}  // namespace

WmiValue wmiValueFromVariant(const VARIANT& v, CIMTYPE base) {
    if (!(v.vt & VT_ARRAY)) return inlineValue(v, base);
    VARTYPE element = v.vt & VT_TYPEMASK;
    SAFEARRAY* array = (v.vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray;
    // Elements are read as the VARIANT's type says and stepped by the
    // array's element size: both must describe the same storage.
    VARTYPE stored = VT_EMPTY;
    if (!array || FAILED(SafeArrayGetVartype(array, &stored)) || stored != element) return WmiValue::null();
    SafeArrayData data(array);
    if (!data.ok() || storageSize(element) == 0 || data.elementSize() != storageSize(element)) return WmiValue::null();
    std::vector<WmiValue> items;
    const auto* bytes = static_cast<const unsigned char*>(data.data());
    for (long i = 0; i < data.count(); ++i) items.push_back(scalar(element, bytes + i * data.elementSize(), base));
    return WmiValue::ofList(std::move(items));
}

}  // namespace qv::win
