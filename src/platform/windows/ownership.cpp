/*
 * Finds out who manages the machine: its domain or workgroup, its Azure AD join, and the BitLocker
 * state of a volume. Each public method hands a call function to bounded, which runs it through
 * BoundedCalls with a time limit. The call functions return an Answer, whose error text bounded
 * turns into a failed Result. Windows buffers are copied into strings before they are released.
 */
#include "platform/windows/ownership.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <propidl.h>
#include <shobjidl.h>
// clang-format on

#include "base/format.h"
#include "base/text.h"
#include "platform/windows/com.h"
#include "platform/windows/procedure.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

using NetGetJoinInformationFn = DWORD(WINAPI*)(LPCWSTR, LPWSTR*, DWORD*);
using NetApiBufferFreeFn = DWORD(WINAPI*)(LPVOID);

// The published DSREG_JOIN_INFO and DSREG_USER_INFO layouts, which MinGW's
// headers do not carry.
struct DsregUserInfo {
    LPWSTR pszUserEmail;
    LPWSTR pszUserKeyId;
    LPWSTR pszUserKeyName;
};
// Windows allocates and fills this structure, so the order and types of the members must stay as
// they are, including those not read here; they keep the later ones at the right offsets.
struct DsregJoinInfo {
    int joinType;  // DSREG_JOIN_TYPE
    const void* pJoinCertificate;
    LPWSTR pszDeviceId;
    LPWSTR pszIdpDomain;
    LPWSTR pszTenantId;
    LPWSTR pszJoinUserEmail;
    LPWSTR pszTenantDisplayName;
    LPWSTR pszMdmEnrollmentUrl;
    LPWSTR pszMdmTermsOfUseUrl;
    LPWSTR pszMdmComplianceUrl;
    LPWSTR pszUserSettingSyncUrl;
    DsregUserInfo* pUserInfo;
};
using NetGetAadJoinInformationFn = HRESULT(WINAPI*)(LPCWSTR, DsregJoinInfo**);
using NetFreeAadJoinInformationFn = VOID(WINAPI*)(DsregJoinInfo*);

using SHCreateItemFromParsingNameFn = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, REFIID, void**);

// PKEY_Volume_BitLockerProtection, which MinGW's propkey.h lacks.
const PROPERTYKEY kBitLockerProtection = {
    {0x9A93244D, 0xA7AD, 0x4FF8, {0x9B, 0x99, 0x45, 0xEE, 0x4C, 0xC0, 0x9A, 0xF6}}, 100};

// What a call on its own thread hands back: a value or an error text.
template <class T>
struct Answer {
    T value{};
    std::string error;
};

// Two kinds of failure end up in one Result: no answer from the runner, and an error the call
// itself reported. fn runs on another thread, so it must own whatever it captures.
template <class T>
Result<T> bounded(BoundedCalls& calls, const Context& ctx, const std::string& key, std::function<Answer<T>()> fn) {
    Answer<T> a;
    Bounded b = calls.run<Answer<T>>(ctx, key, kOwnershipWait, std::move(fn), a);
    if (!b.done()) return Error(b.noAnswer());
    if (!a.error.empty()) return Error(a.error);
    return std::move(a.value);
}

std::string text(LPCWSTR s) { return s ? narrow(s) : std::string(); }

Answer<NetJoin> callNetJoin() {
    Answer<NetJoin> a;
    Error missing;
    auto get = lookupProcedure<NetGetJoinInformationFn>(L"netapi32.dll", "NetGetJoinInformation", &missing);
    auto release = lookupProcedure<NetApiBufferFreeFn>(L"netapi32.dll", "NetApiBufferFree", &missing);
    // Both functions are needed before the first call, because a name that could not be freed
    // would leak. The two lookups share missing, which keeps the first error.
    if (!get || !release) {
        a.error = missing.message();
        return a;
    }
    LPWSTR name = nullptr;
    DWORD status = 0;
    DWORD rc = get(nullptr, &name, &status);
    if (rc != 0) {
        a.error = systemErrorText(rc);
        return a;
    }
    a.value.name = text(name);
    if (name) release(name);
    // Values 0 to 3 map straight onto the enum; 4, for example, becomes Unknown.
    a.value.status = status <= 3 ? static_cast<NetJoin::Status>(status) : NetJoin::Status::Unknown;
    return a;
}

Answer<AadJoin> callAadJoin() {
    Answer<AadJoin> a;
    auto get = lookupProcedure<NetGetAadJoinInformationFn>(L"netapi32.dll", "NetGetAadJoinInformation");
    auto release = lookupProcedure<NetFreeAadJoinInformationFn>(L"netapi32.dll", "NetFreeAadJoinInformation");
    // No lookup error is collected here; a missing function gets a fixed text instead.
    if (!get || !release) {
        a.error = "função ausente neste sistema (existe a partir do Windows 10)";
        return a;
    }
    DsregJoinInfo* info = nullptr;
    HRESULT hr = get(nullptr, &info);
    if (FAILED(hr)) {
        a.error = hresultText(hr);
        return a;
    }
    if (!info) return a;  // no join and no work account
    switch (info->joinType) {
    case 1: a.value.type = AadJoin::Type::Device; break;
    case 2: a.value.type = AadJoin::Type::Workplace; break;
    default: a.value.type = AadJoin::Type::Unknown; break;
    }
    a.value.tenantName = text(info->pszTenantDisplayName);
    a.value.tenantId = text(info->pszTenantId);
    a.value.joinUserEmail = text(info->pszJoinUserEmail);
    if (info->pUserInfo) a.value.userEmail = text(info->pUserInfo->pszUserEmail);
    // The strings have been copied by now; the pointers in info are invalid after this call.
    release(info);
    return a;
}

// The shell's objects want a single-threaded apartment; the call's own
// thread gets one for as long as the call lasts.
class Apartment {
public:
    Apartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~Apartment() {
        // S_FALSE, for a thread already initialised, counts as success and needs its uninitialize
        // too. A failed initialisation must not be balanced.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    HRESULT hr_;
};

// Owns a PROPVARIANT, so that whatever GetProperty stores in it is cleared on each way out.
class PropVariant {
public:
    PropVariant() { PropVariantInit(&v_); }
    ~PropVariant() { PropVariantClear(&v_); }
    PropVariant(const PropVariant&) = delete;
    PropVariant& operator=(const PropVariant&) = delete;
    PROPVARIANT* get() { return &v_; }

private:
    PROPVARIANT v_;
};

Answer<std::optional<std::int32_t>> callBitLocker(const std::wstring& root) {
    Answer<std::optional<std::int32_t>> a;
    // Declared before item and v so that it is destroyed after them: the shell object must be
    // released while COM is still initialised on this thread.
    Apartment apartment;
    Error missing;
    auto create = lookupProcedure<SHCreateItemFromParsingNameFn>(L"shell32.dll", "SHCreateItemFromParsingName", &missing);
    if (!create) {
        a.error = missing.message();
        return a;
    }
    ComPtr<IShellItem2> item;
    HRESULT hr = create(root.c_str(), nullptr, __uuidof(IShellItem2), item.putVoid());
    if (FAILED(hr) || !item) {
        a.error = "SHCreateItemFromParsingName: " + hresultText(hr);
        return a;
    }
    PropVariant v;
    hr = item->GetProperty(kBitLockerProtection, v.get());
    if (FAILED(hr)) {
        a.error = "GetProperty: " + hresultText(hr);
        return a;
    }
    const PROPVARIANT& p = *v.get();
    switch (p.vt) {
    // No value is a valid answer: the optional stays empty and no error is set.
    case VT_EMPTY: break;
    // The property's integer type is not taken for granted: each accepted width is read from its
    // own union member and brought to 32 bits, and other types become an error.
    case VT_I4: case VT_INT: a.value = static_cast<std::int32_t>(p.lVal); break;
    case VT_UI4: case VT_UINT: a.value = static_cast<std::int32_t>(p.ulVal); break;
    case VT_I2: a.value = p.iVal; break;
    case VT_UI2: a.value = p.uiVal; break;
    case VT_UI1: a.value = p.bVal; break;
    default: a.error = qv::sprintf("GetProperty: valor de tipo inesperado (%u)", static_cast<unsigned>(p.vt)); break;
    }
    return a;
}

}  // namespace

Result<NetJoin> WindowsOwnership::netJoin(const Context& ctx) {
    return bounded<NetJoin>(calls_, ctx, "netjoin", [] { return callNetJoin(); });
}

Result<AadJoin> WindowsOwnership::aadJoin(const Context& ctx) {
    return bounded<AadJoin>(calls_, ctx, "aadjoin", [] { return callAadJoin(); });
}

Result<std::optional<std::int32_t>> WindowsOwnership::bitLockerProtection(const Context& ctx, std::string_view root) {
    // The lambda captures this copy because root is only a view, and the call runs on another
    // thread. The root is also part of the key, so that different volumes have different keys.
    std::wstring path = widen(root);
    return bounded<std::optional<std::int32_t>>(calls_, ctx, "shell " + std::string(root),
                                                [path] { return callBitLocker(path); });
}

}  // namespace qv::win
