#include "platform/windows/com.h"

#include <mutex>

#include "base/text.h"
#include "platform/windows/win_error.h"

namespace qv::win {

Bstr::Bstr(std::string_view utf8) {
    std::wstring w = widen(utf8);
    s_ = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

SafeArrayData::SafeArrayData(SAFEARRAY* array) : array_(array) {
    if (!array_ || SafeArrayGetDim(array_) != 1) return;
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(array_, 1, &lower)) || FAILED(SafeArrayGetUBound(array_, 1, &upper))) return;
    if (FAILED(SafeArrayAccessData(array_, &data_))) {
        data_ = nullptr;
        return;
    }
    count_ = upper >= lower ? upper - lower + 1 : 0;
    size_ = SafeArrayGetElemsize(array_);
}

SafeArrayData::~SafeArrayData() {
    if (data_) SafeArrayUnaccessData(array_);
}

namespace {

struct ThreadCom {
    HRESULT hr;
    ThreadCom() : hr(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ThreadCom() {
        // S_FALSE also counts: each successful call needs its uninitialize.
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

}  // namespace

Error ensureCom() {
    thread_local ThreadCom com;
    if (FAILED(com.hr) && com.hr != RPC_E_CHANGED_MODE) return Error(hresultText(com.hr));

    // Process-wide security, tried once. RPC_E_TOO_LATE means the host set
    // it already; any other failure leaves COM's defaults, which the proxy
    // blanket of each connection then raises to impersonation.
    static std::once_flag once;
    std::call_once(once, [] {
        CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                             nullptr, EOAC_NONE, nullptr);
    });
    return Error();
}

}  // namespace qv::win
