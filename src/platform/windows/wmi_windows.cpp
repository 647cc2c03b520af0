/*
 * Runs a WQL query over COM and turns the resulting objects into rows of typed values. runQuery
 * connects and pulls objects, readObject walks the properties of one object, and fromVariant
 * converts each value with the help of scalar, integerValue and textValue. The property's CIM type
 * travels down that path beside the VARIANT, because the VARIANT's own type does not settle sign
 * or width. Errors travel back up as text, and rows already read are then dropped.
 */
#include "platform/windows/wmi_windows.h"

#include <wbemidl.h>

#include <charconv>

#include "base/text.h"
#include "platform/windows/com.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

// Integers of CIM's unsigned types travel in signed VARIANTs (uint32 in
// VT_I4, uint16 in VT_I4, uint8 in VT_UI1): put the bits back as the
// property's own type says.
WmiValue integerValue(std::int64_t v, CIMTYPE base) {
    // A uint32 of 4294967295 arrives in VT_I4 as -1, is widened to a 64-bit -1, and the cast to 32
    // bits gives 4294967295 again. Types not listed, the signed ones among them, keep their sign.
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
    // The length comes from the BSTR itself, not from a terminator, and a null BSTR counts as
    // empty text.
    std::string text = s ? narrow(std::wstring_view(s, SysStringLen(s))) : std::string();
    const char* b = text.data();
    const char* e = b + text.size();
    if (base == CIM_UINT64) {
        std::uint64_t u = 0;
        auto [p, ec] = std::from_chars(b, e, u);
        // The number is taken when the whole text was used up. "42" becomes an unsigned 42, while
        // "42x", an empty string or a value beyond 64 bits falls through and stays text.
        if (ec == std::errc() && p == e && !text.empty()) return WmiValue::ofUInt(u);
    } else if (base == CIM_SINT64) {
        std::int64_t i = 0;
        auto [p, ec] = std::from_chars(b, e, i);
        if (ec == std::errc() && p == e && !text.empty()) return WmiValue::ofInt(i);
    }
    return WmiValue::ofText(std::move(text));
}

// Declared ahead because scalar and fromVariant call each other for VARIANT elements.
WmiValue fromVariant(const VARIANT& v, CIMTYPE base);

// One element of a VARIANT's storage, p pointing at it.
WmiValue scalar(VARTYPE vt, const void* p, CIMTYPE base) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return WmiValue::null();
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE and not for 1.
    case VT_BOOL: return WmiValue::ofBool(*static_cast<const VARIANT_BOOL*>(p) != VARIANT_FALSE);
    case VT_I1: return integerValue(*static_cast<const signed char*>(p), base);
    case VT_UI1: return integerValue(*static_cast<const unsigned char*>(p), base);
    case VT_I2: return integerValue(*static_cast<const SHORT*>(p), base);
    case VT_UI2: return integerValue(*static_cast<const USHORT*>(p), base);
    case VT_I4:
    case VT_INT: return integerValue(*static_cast<const LONG*>(p), base);
    case VT_UI4:
    // Already unsigned in storage, so the CIM type is not needed to restore the bits.
    case VT_UINT: return WmiValue::ofUInt(*static_cast<const ULONG*>(p));
    case VT_I8: return integerValue(*static_cast<const LONGLONG*>(p), base);
    case VT_UI8: return WmiValue::ofUInt(*static_cast<const ULONGLONG*>(p));
    case VT_R4: return WmiValue::ofReal(*static_cast<const float*>(p));
    case VT_R8: return WmiValue::ofReal(*static_cast<const double*>(p));
    case VT_BSTR: return textValue(*static_cast<const BSTR*>(p), base);
    // An array of VARIANTs names a type per element, so the conversion starts over with the
    // element's own vt and the same CIM type.
    case VT_VARIANT: return fromVariant(*static_cast<const VARIANT*>(p), base);
    default: return WmiValue::null();  // embedded objects and the like: not read by any record
    }
}

WmiValue fromVariant(const VARIANT& v, CIMTYPE base) {
    // The members of the VARIANT's union share one address, so that of bVal serves for whichever
    // type vt names.
    if (!(v.vt & VT_ARRAY)) return scalar(v.vt, &v.bVal, base);
    // The mask strips the array and by-reference bits: VT_ARRAY | VT_BSTR leaves VT_BSTR, the type
    // scalar expects for one element.
    VARTYPE element = v.vt & VT_TYPEMASK;
    // With VT_BYREF the VARIANT holds a pointer to the array pointer, which takes one more step to
    // follow and may itself be null.
    SafeArrayData data((v.vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray);
    if (!data.ok()) return WmiValue::null();
    std::vector<WmiValue> items;
    const auto* bytes = static_cast<const unsigned char*>(data.data());
    for (long i = 0; i < data.count(); ++i) items.push_back(scalar(element, bytes + i * data.elementSize(), base));
    return WmiValue::ofList(std::move(items));
}

Result<WmiRow> readObject(IWbemClassObject* object) {
    WmiRow row;
    HRESULT hr = object->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY);
    if (FAILED(hr)) return Error(hresultText(hr));
    for (;;) {
        // Name and value are declared inside the loop, so each property starts with fresh holders.
        Bstr name;
        Variant value;
        CIMTYPE type = CIM_EMPTY;
        // The end of the properties is a success code, so it is tested by name ahead of FAILED.
        // Both ways out of the loop close the enumeration begun above.
        hr = object->Next(0, name.put(), value.put(), &type, nullptr);
        if (hr == WBEM_S_NO_MORE_DATA) break;
        if (FAILED(hr)) {
            object->EndEnumeration();
            return Error(hresultText(hr));
        }
        std::string key = name.get() ? narrow(std::wstring_view(name.get(), SysStringLen(name.get()))) : "";
        // The array flag is removed because integerValue and textValue compare against plain CIM
        // types; with it left on, the elements of a uint32 array would take the default branch and
        // come out signed.
        row.set(std::move(key), fromVariant(value.get(), type & ~CIM_FLAG_ARRAY));
    }
    object->EndEnumeration();
    return row;
}

// How long one call to the enumerator waits before the deadline is looked at again.
constexpr long kNextSliceMs = 250;

Error gaveUp(const Context& ctx) { return Error("WMI: consulta abandonada (" + ctx.err().message() + ")"); }

Result<std::vector<WmiRow>> runQuery(const Context& ctx, std::string_view wmiNamespace, std::string_view wql) {
    // COM has to be ready on the calling thread before the first object is created.
    if (Error err = ensureCom()) return err;
    ComPtr<IWbemLocator> locator;
    HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  locator.putVoid());
    if (FAILED(hr)) return Error(hresultText(hr));

    ComPtr<IWbemServices> services;
    Bstr ns(wmiNamespace);
    hr = locator->ConnectServer(ns.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put());
    if (FAILED(hr)) return Error(hresultText(hr));
    // Security is set per proxy: this one exists once ConnectServer has returned, and ExecQuery
    // goes through it, so the call belongs between the two.
    hr = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (FAILED(hr)) return Error(hresultText(hr));
    if (ctx.done()) return gaveUp(ctx);

    ComPtr<IEnumWbemClassObject> results;
    Bstr language("WQL");
    Bstr query(wql);
    // The call comes back before the results are ready. Waiting therefore happens in Next, where
    // it can be cut into slices.
    hr = services->ExecQuery(language.get(), query.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                             nullptr, results.put());
    if (FAILED(hr)) return Error(hresultText(hr));

    // A semisynchronous enumeration read in slices, so that a provider that
    // is slow to hand out objects is left once the deadline has passed.
    std::vector<WmiRow> rows;
    for (;;) {
        // Looked at before each wait, so a context that ends during a slice is noticed after about
        // 250 ms at the latest, as long as Next keeps to its timeout.
        if (ctx.done()) return gaveUp(ctx);
        ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        hr = results->Next(kNextSliceMs, 1, object.put(), &returned);
        if (FAILED(hr)) return Error(hresultText(hr));
        // A timed-out slice also returns zero objects. Testing returned first would end the loop
        // early and pass off a partial list as complete.
        if (hr == WBEM_S_TIMEDOUT) continue;
        if (returned == 0) break;  // WBEM_S_FALSE: the end
        auto row = readObject(object.get());
        // One unreadable object fails the whole query, so callers do not get a list with silent
        // gaps.
        if (!row.ok()) return row.error();
        rows.push_back(std::move(*row));
    }
    return rows;
}

}  // namespace

Result<std::vector<WmiRow>> ComWmi::query(const Context& ctx, std::string_view wmiNamespace, std::string_view wql) {
    return runQuery(ctx, wmiNamespace, wql);
}

}  // namespace qv::win
