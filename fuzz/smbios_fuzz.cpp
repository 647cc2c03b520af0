// Any firmware table, however damaged, is cut into structures without a
// crash, and every structure handed out is as long as it claims; the fields
// read from them stay within what the table can hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/firmware.h"
#include "platform/smbios.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::uint8_t> raw(data, data + size);
    // Both as a raw firmware answer (with its header) and as bare table data.
    for (const auto& table : {qv::smbiosTableData(raw), raw}) {
        size_t used = 0;
        for (const qv::SMBIOSStructure& s : qv::parseSMBIOS(table)) {
            if (s.Formatted.size() < 4 || s.Formatted[0] != s.Type || s.Formatted[1] != s.Formatted.size())
                __builtin_trap();
            used += s.Formatted.size();
            for (const auto& str : s.Strings) used += str.size() + 1;
            for (unsigned ref = 0; ref <= s.Strings.size() + 1; ++ref) (void)s.string(ref);
            (void)s.byteAt(s.Formatted.size());
        }
        if (used > table.size() + 1) __builtin_trap();
        const auto structures = qv::parseSMBIOS(table);
        if (auto hw = qv::hardwareSecurity(structures)) {
            for (auto st : {hw->PowerOnPassword, hw->KeyboardPassword, hw->AdminPassword, hw->FrontPanelReset})
                if (static_cast<unsigned>(st) > 3) __builtin_trap();
        }
        if (auto tag = qv::chassisAssetTag(structures); tag && tag->size() > table.size()) __builtin_trap();
    }
    return 0;
}
