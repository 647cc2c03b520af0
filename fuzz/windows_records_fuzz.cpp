// The Windows records read as bytes on every build: any processor topology
// buffer and any registry value are read without going past their end, and
// what comes out stays within what the bytes can hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/text.h"
#include "platform/registry.h"
#include "platform/windows_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // A copy of exactly the rest: the sanitizer sees any read past its end.
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    qv::ProcessorTopology t = qv::walkProcessorTopology(bytes);
    // Each record takes at least its 8-byte header; each logical processor a mask bit.
    if (t.packages + t.cores > static_cast<long>(bytes.size() / 8)) __builtin_trap();
    if (t.logical < 0 || t.logical > static_cast<long>(bytes.size() * 8)) __builtin_trap();

    // The first byte picks the value type, among the ones read and some that are not.
    static const std::uint32_t types[] = {0, 1, 2, 3, 4, 7, 11, 5};
    qv::RegValue v = qv::decodeRegistryValue(types[data[0] % 8], bytes);
    if (v.text.find('\0') != std::string::npos || qv::validUTF8(v.text) != v.text) __builtin_trap();
    for (const std::string& s : v.texts)
        if (qv::validUTF8(s) != s) __builtin_trap();
    if (v.bytes.size() > bytes.size()) __builtin_trap();
    return 0;
}
