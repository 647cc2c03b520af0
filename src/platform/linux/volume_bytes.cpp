#include "platform/volume_bytes.h"

namespace qv {

// Linux has its own NTFS drivers; the scan walks what they mount.
RawVolumes& systemRawVolumes() {
    static NoRawVolumes none;
    return none;
}

}  // namespace qv
