#pragma once
// Read-only access to the Windows registry. Paths are key paths below a root,
// written with backslashes ("SOFTWARE\\Microsoft\\Cryptography"); names and
// paths are matched without regard to case, as the registry does.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"

namespace qv {

enum class RegRoot { LocalMachine, CurrentUser, Users };

enum class RegType { None, String, ExpandString, Binary, Dword, Qword, MultiString, Other };

// One stored value. String and ExpandString fill text (expand strings are not
// expanded); Dword and Qword fill number; MultiString fills texts; Binary and
// Other fill bytes.
struct RegValue {
    RegType type = RegType::None;
    std::string text;
    std::uint64_t number = 0;
    std::vector<std::string> texts;
    std::vector<std::uint8_t> bytes;

    static RegValue ofString(std::string s) { RegValue v; v.type = RegType::String; v.text = std::move(s); return v; }
    static RegValue ofDword(std::uint32_t n) { RegValue v; v.type = RegType::Dword; v.number = n; return v; }
    static RegValue ofQword(std::uint64_t n) { RegValue v; v.type = RegType::Qword; v.number = n; return v; }
    static RegValue ofBinary(std::vector<std::uint8_t> b) { RegValue v; v.type = RegType::Binary; v.bytes = std::move(b); return v; }
    static RegValue ofStrings(std::vector<std::string> s) { RegValue v; v.type = RegType::MultiString; v.texts = std::move(s); return v; }
};

// A stored value as the registry hands it over: its type number (REG_SZ 1,
// REG_EXPAND_SZ 2, REG_BINARY 3, REG_DWORD 4, REG_MULTI_SZ 7, REG_QWORD 11)
// and raw bytes. A text ends at its first zero, whatever follows it; an odd
// last byte is dropped; a short number is read as far as it goes.
RegValue decodeRegistryValue(std::uint32_t type, std::span<const std::uint8_t> data);

class RegistrySource {
public:
    virtual ~RegistrySource() = default;
    // No error when the key exists and can be opened for reading.
    virtual Error openKey(RegRoot root, std::string_view path) = 0;
    // Tells a key that is not there (false) from one that is there but
    // cannot be opened (an error): only the first is an answer.
    virtual Result<bool> keyExists(RegRoot root, std::string_view path) = 0;
    virtual Result<RegValue> value(RegRoot root, std::string_view path, std::string_view name) = 0;
    // Names of the direct subkeys / values, in the registry's order.
    virtual Result<std::vector<std::string>> subkeys(RegRoot root, std::string_view path) = 0;
    virtual Result<std::vector<std::string>> valueNames(RegRoot root, std::string_view path) = 0;
};

// Typed reads. A value of another type is an error ("tipo de valor inesperado").
Result<std::string> regString(RegistrySource& reg, RegRoot root, std::string_view path, std::string_view name);
// A DWORD or a QWORD.
Result<std::uint64_t> regInteger(RegistrySource& reg, RegRoot root, std::string_view path, std::string_view name);
Result<std::vector<std::uint8_t>> regBinary(RegistrySource& reg, RegRoot root, std::string_view path,
                                            std::string_view name);
Result<std::vector<std::string>> regStrings(RegistrySource& reg, RegRoot root, std::string_view path,
                                            std::string_view name);

}  // namespace qv
