/*
 * Answers three firmware questions, the SMBIOS table, the firmware type and the TPM's device
 * information, through functions found at run time by lookup. Only the SMBIOS path asks lookup for
 * an error text; the other two express a missing function in their return value.
 */
#include "platform/windows/firmware_windows.h"

#include <windows.h>

#include "base/format.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

using GetSystemFirmwareTableFn = UINT(WINAPI*)(DWORD, DWORD, PVOID, DWORD);
using GetFirmwareTypeFn = BOOL(WINAPI*)(PDWORD);
using TbsiGetDeviceInfoFn = UINT32(WINAPI*)(UINT32, PVOID);

constexpr DWORD kRSMB = 0x52534D42;

// The procedure, or nullptr with the lookup's error in err.
template <class Fn>
Fn lookup(const wchar_t* dll, const char* procedure, Error* err = nullptr) {
    HMODULE module = static_cast<HMODULE>(loadSystemLibrary(dll));
    FARPROC p = module ? GetProcAddress(module, procedure) : nullptr;
    if (!p && err) {
        *err = Error(qv::sprintf("procurar %s: %s", procedure, systemErrorText(GetLastError()).c_str()));
    }
    // The pointer is valid only while the DLL stays loaded, and nothing here frees the module.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

Error firmwareTableError() {
    return Error(qv::sprintf("GetSystemFirmwareTable: %s", systemErrorText(GetLastError()).c_str()));
}

}  // namespace

Result<std::vector<std::uint8_t>> WindowsFirmware::rawSMBIOS() {
    Error err;
    auto get = lookup<GetSystemFirmwareTableFn>(L"kernel32.dll", "GetSystemFirmwareTable", &err);
    if (!get) return err;
    // The first call only asks for the size; the second fills the buffer and may return fewer
    // bytes, hence the resize to got.
    UINT size = get(kRSMB, 0, nullptr, 0);
    if (size == 0) return firmwareTableError();
    std::vector<std::uint8_t> raw(size);
    UINT got = get(kRSMB, 0, raw.data(), size);
    // A table that grew between the calls reports its new size and writes
    // nothing: as much a failure as 0.
    if (got == 0 || got > size) return firmwareTableError();
    raw.resize(got);
    if (raw.size() < 8) return firmwareTableError();
    return smbiosTableData(raw);
}

std::uint32_t WindowsFirmware::firmwareType() {
    auto get = lookup<GetFirmwareTypeFn>(L"kernel32.dll", "GetFirmwareType");
    DWORD type = 0;
    // A missing function and a failed call both give 0, the value Windows uses for an unknown
    // firmware type.
    if (!get || !get(&type)) return 0;
    return type;
}

TpmAnswer WindowsFirmware::tpmDeviceInfo() {
    TpmAnswer answer;
    auto get = lookup<TbsiGetDeviceInfoFn>(L"tbs.dll", "Tbsi_GetDeviceInfo");
    if (!get) return answer;
    answer.available = true;
    TpmDeviceInfo info;  // StructVersion 1, the rest 0
    // The structure's size is passed to the function along with its address, so the layout has to
    // stay at 16 bytes.
    static_assert(sizeof(TpmDeviceInfo) == 16);
    answer.result = get(sizeof info, &info);
    if (answer.result == 0) answer.info = info;
    return answer;
}

}  // namespace qv::win
