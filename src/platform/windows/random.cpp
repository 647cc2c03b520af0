#include <windows.h>
#include <ntsecapi.h>

#include "base/format.h"
#include "platform/random.h"
#include "platform/windows/procedure.h"

namespace qv {

namespace {

// bcrypt.h is not needed for one call looked up at run time.
using BCryptGenRandomFn = LONG(WINAPI*)(void*, unsigned char*, ULONG, ULONG);
constexpr ULONG kSystemPreferredRng = 0x00000002;  // BCRYPT_USE_SYSTEM_PREFERRED_RNG

}  // namespace

Error secureRandom(void* out, std::size_t n) {
    if (n > 0xFFFFFFFFu) return Error("gerar números aleatórios: pedido grande demais");
    auto* bytes = static_cast<unsigned char*>(out);
    // The documented source first; RtlGenRandom (advapi32, on every Windows
    // since XP) where bcrypt.dll cannot be loaded from the system folder.
    static const auto gen = win::lookupProcedure<BCryptGenRandomFn>(L"bcrypt.dll", "BCryptGenRandom");
    if (gen) {
        LONG status = gen(nullptr, bytes, static_cast<ULONG>(n), kSystemPreferredRng);
        if (status >= 0) return {};
    }
    if (RtlGenRandom(bytes, static_cast<ULONG>(n))) return {};
    return Error(qv::sprintf("gerar números aleatórios: %s", win::systemErrorText(GetLastError()).c_str()));
}

}  // namespace qv
