#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "base/format.h"
#include "platform/random.h"

namespace qv {

Error secureRandom(void* out, std::size_t n) {
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    // Large requests may come back in parts, and a signal may cut one short.
    while (done < n) {
        ssize_t got = getrandom(bytes + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Error(qv::sprintf("gerar números aleatórios: %s", std::strerror(errno)));
        }
        done += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace qv
