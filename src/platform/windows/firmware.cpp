/*
 * Reads the raw SMBIOS table, the firmware type and the TPM's device information from Windows.
 * Each method looks its function up when called and turns a missing one into its own kind of
 * answer: an error, 0, or a TpmAnswer not marked available.
 */
#include "platform/windows/firmware.h"

#include <windows.h>

#include "base/format.h"
#include "platform/windows/procedure.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

using GetSystemFirmwareTableFn = UINT(WINAPI*)(DWORD, DWORD, PVOID, DWORD);
using GetFirmwareTypeFn = BOOL(WINAPI*)(PDWORD);
using TbsiGetDeviceInfoFn = UINT32(WINAPI*)(UINT32, PVOID);

constexpr DWORD kRSMB = 0x52534D42;

Error firmwareTableError() {
    return Error(qv::sprintf("GetSystemFirmwareTable: %s", systemErrorText(GetLastError()).c_str()));
}

}  // namespace

Result<std::vector<std::uint8_t>> WindowsFirmware::rawSMBIOS() {
    Error err;
    auto get = lookupProcedure<GetSystemFirmwareTableFn>(L"kernel32.dll", "GetSystemFirmwareTable", &err);
    if (!get) return err;
    // With no buffer the function returns the size it needs, which sizes the vector for the second
    // call.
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
    auto get = lookupProcedure<GetFirmwareTypeFn>(L"kernel32.dll", "GetFirmwareType");
    DWORD type = 0;
    if (!get || !get(&type)) return 0;
    return type;
}

TpmAnswer WindowsFirmware::tpmDeviceInfo() {
    TpmAnswer answer;
    auto get = lookupProcedure<TbsiGetDeviceInfoFn>(L"tbs.dll", "Tbsi_GetDeviceInfo");
    if (!get) return answer;
    // Says that the function exists, not that there is a TPM; a call that fails keeps its code in
    // result and leaves info untouched.
    answer.available = true;
    TpmDeviceInfo info;  // StructVersion 1, the rest 0
    static_assert(sizeof(TpmDeviceInfo) == 16);
    answer.result = get(sizeof info, &info);
    if (answer.result == 0) answer.info = info;
    return answer;
}

}  // namespace qv::win
