// Property values as WMI hands them over, built here with the real
// OLE Automation calls; run under Wine or Windows.
#include "platform/windows/wmi_variant.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/text.h"

namespace qv::win {
namespace {

// The value with the items of a list spelled out.
std::string spell(const WmiValue& v) {
    // Everything but a list is described by the value itself.
    if (v.kind != WmiValue::Kind::List) return v.describe();
    std::string out = "[";
    // out starts as "[", so its size passes 1 only after the first item, which keeps a comma from
    // leading. Nested lists recurse, and an empty list gives "[]".
    for (const WmiValue& item : v.list) out += (out.size() > 1 ? ", " : "") + spell(item);
    return out + "]";
}

// A one-dimensional array of three elements of type stored, filled by fill.
SAFEARRAY* vector3(VARTYPE stored, const std::function<void(void* data)>& fill = {}) {
    SAFEARRAY* a = SafeArrayCreateVector(stored, 0, 3);
    void* data = nullptr;
    // Accessing the data locks the array, and a locked array cannot be destroyed, so each
    // successful access is paired with an unaccess.
    if (a && fill && SUCCEEDED(SafeArrayAccessData(a, &data))) {
        fill(data);
        SafeArrayUnaccessData(a);
    }
    return a;
}

TEST(WmiVariant, ArraysAreReadOnlyAsTheTypeTheyReallyHold) {
    struct Case {
        const char* what;
        VARTYPE said;        // what the VARIANT claims to hold
        SAFEARRAY* array;
        CIMTYPE base;
        const char* want;
    };
    const Case cases[] = {
        {"integers", VT_ARRAY | VT_I4, vector3(VT_I4, [](void* d) {
             // The -1 has the same 32 bits as 4294967295, which is what CIM_UINT32 asks for.
             LONG* l = static_cast<LONG*>(d);
             l[0] = 3, l[1] = -1, l[2] = 9;
         }),
         CIM_UINT32, "[inteiro 3, inteiro 4294967295, inteiro 9]"},
        {"texts", VT_ARRAY | VT_BSTR, vector3(VT_BSTR, [](void* d) {
             // b[1] stays a null BSTR, which counts as an empty text and not as a missing value.
             BSTR* b = static_cast<BSTR*>(d);
             b[0] = SysAllocString(L"a"), b[2] = SysAllocString(L"ção");
         }),
         CIM_STRING, "[texto \"a\", texto \"\", texto \"ção\"]"},
        {"variants holding a scalar and an array", VT_ARRAY | VT_VARIANT, vector3(VT_VARIANT, [](void* d) {
             // The array inside v[1] and the untouched, empty v[2] both come out as null, while
             // the 7 beside them survives.
             VARIANT* v = static_cast<VARIANT*>(d);
             v[0].vt = VT_I2, v[0].iVal = 7;
             v[1].vt = VT_ARRAY | VT_I4, v[1].parray = vector3(VT_I4);
         }),
         CIM_SINT16, "[inteiro 7, nulo, nulo]"},
        {"texts claimed, bytes held", VT_ARRAY | VT_BSTR, vector3(VT_UI1), CIM_STRING, "nulo"},
        {"64-bit integers claimed, 32-bit held", VT_ARRAY | VT_I8, vector3(VT_I4), CIM_SINT64, "nulo"},
        {"texts claimed, 64-bit integers held", VT_ARRAY | VT_BSTR, vector3(VT_I8), CIM_STRING, "nulo"},
        {"objects", VT_ARRAY | VT_UNKNOWN, vector3(VT_UNKNOWN), CIM_OBJECT, "nulo"},
        {"no array", VT_ARRAY | VT_I4, nullptr, CIM_SINT32, "nulo"},
    };
    for (const Case& c : cases) {
        VARIANT v;
        VariantInit(&v);
        // Type and pointer are set by hand so that they can disagree. Three 64-bit integers need
        // 24 bytes, but an array of three 32-bit ones holds 12, so trusting the claim would read
        // past the end.
        v.vt = c.said;
        v.parray = c.array;
        EXPECT_EQ(spell(wmiValueFromVariant(v, c.base)), c.want) << c.what;
        if (c.array) SafeArrayDestroy(c.array);  // by its own type, whatever the VARIANT claimed
    }
}

TEST(WmiVariant, AVariantNeverHoldsAnotherByValue) {
    VARIANT v;
    VariantInit(&v);
    // VT_VARIANT is valid only together with VT_BYREF or VT_ARRAY; alone it must give null.
    v.vt = VT_VARIANT;
    EXPECT_EQ(spell(wmiValueFromVariant(v, CIM_SINT32)), "nulo");
    v.vt = VT_I4;
    v.lVal = 42;
    EXPECT_EQ(spell(wmiValueFromVariant(v, CIM_SINT32)), "inteiro 42");
    v.vt = VT_BSTR;
    // The largest 64-bit unsigned number, 2^64 - 1, sent as text; a signed conversion could not
    // hold it.
    v.bstrVal = SysAllocString(L"18446744073709551615");
    EXPECT_EQ(spell(wmiValueFromVariant(v, CIM_UINT64)), "inteiro 18446744073709551615");
    // Frees the BSTR. The earlier contents owned no memory, so overwriting them needed no
    // clearing.
    VariantClear(&v);
}

TEST(WmiVariant, TextsAreBounded) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(std::wstring(70000, L'p').c_str());
    WmiValue got = wmiValueFromVariant(v, CIM_STRING);
    // The ellipsis takes the place of the last allowed character, so the result is exactly
    // kMaxOutsideText characters long.
    EXPECT_EQ(got.text, std::string(kMaxOutsideText - 1, 'p') + "\u2026");
    VariantClear(&v);
}

}  // namespace
}  // namespace qv::win
