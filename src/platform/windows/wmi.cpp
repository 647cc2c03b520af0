/*
 * Runs a WQL query against a WMI namespace and returns the objects as rows of named values.
 * runQuery sets up COM, connects, sends the query and pulls objects one at a time, and readObject
 * copies the properties of each. A failure or a passed deadline at any step returns an error and
 * drops the rows read so far.
 */
#include "platform/windows/wmi.h"

#include <wbemidl.h>

#include "base/text.h"
#include "platform/windows/com.h"
#include "platform/windows/wmi_variant.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

Result<WmiRow> readObject(IWbemClassObject* object) {
    WmiRow row;
    // System properties, such as __PATH and __CLASS, are skipped.
    HRESULT hr = object->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY);
    if (FAILED(hr)) return Error(hresultText(hr));
    for (;;) {
        Bstr name;
        Variant value;
        CIMTYPE type = CIM_EMPTY;
        hr = object->Next(0, name.put(), value.put(), &type, nullptr);
        if (hr == WBEM_S_NO_MORE_DATA) break;
        if (FAILED(hr)) {
            object->EndEnumeration();
            return Error(hresultText(hr));
        }
        std::string key = name.get() ? narrow(std::wstring_view(name.get(), SysStringLen(name.get()))) : "";
        // An array of uint32 has the type CIM_UINT32 with CIM_FLAG_ARRAY added. Taking the flag
        // off leaves the element type; the VARIANT itself still tells that it is an array.
        row.set(std::move(key), wmiValueFromVariant(value.get(), type & ~CIM_FLAG_ARRAY));
    }
    object->EndEnumeration();
    return row;
}

// How long one call to the enumerator waits before the deadline is looked at again.
constexpr long kNextSliceMs = 250;

Error gaveUp(const Context& ctx) { return Error("WMI: consulta abandonada (" + ctx.err().message() + ")"); }

Result<std::vector<WmiRow>> runQuery(const Context& ctx, std::string_view wmiNamespace, std::string_view wql) {
    if (Error err = ensureCom()) return err;
    ComPtr<IWbemLocator> locator;
    HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  locator.putVoid());
    if (FAILED(hr)) return Error(hresultText(hr));

    ComPtr<IWbemServices> services;
    Bstr ns(wmiNamespace);
    hr = locator->ConnectServer(ns.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put());
    if (FAILED(hr)) return Error(hresultText(hr));
    // Lets the WMI service act under the caller's identity. The setting belongs to this proxy, so
    // it has to come after ConnectServer and before ExecQuery.
    hr = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (FAILED(hr)) return Error(hresultText(hr));
    // The context is looked at between calls; it does not interrupt one that is already waiting.
    if (ctx.done()) return gaveUp(ctx);

    ComPtr<IEnumWbemClassObject> results;
    Bstr language("WQL");
    Bstr query(wql);
    // Returning at once means that an error in the query itself may first show up in Next.
    // Forward-only objects can be read once, without going back.
    hr = services->ExecQuery(language.get(), query.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                             nullptr, results.put());
    if (FAILED(hr)) return Error(hresultText(hr));

    // A semisynchronous enumeration read in slices, so that a provider that
    // is slow to hand out objects is left once the deadline has passed.
    std::vector<WmiRow> rows;
    for (;;) {
        if (ctx.done()) return gaveUp(ctx);
        ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        hr = results->Next(kNextSliceMs, 1, object.put(), &returned);
        if (FAILED(hr)) return Error(hresultText(hr));
        // A timeout is a success code that also comes with no object. It has to be told apart
        // before the test on returned, or a slow provider would look like the end of the results.
        if (hr == WBEM_S_TIMEDOUT) continue;
        if (returned == 0) break;  // WBEM_S_FALSE: the end
        auto row = readObject(object.get());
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
