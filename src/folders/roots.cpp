/*
 * Selects the local volumes to scan, estimates how long the scan takes and builds the Portuguese
 * text that offers it. LocalRoots turns volume facts into roots, and markTableRoots then sets
 * FromTable on them. That flag picks the rate in scanRate, so an estimate made before the marking
 * assumes every root is walked. Space and time are both summed over the first root of each device,
 * so shared space is not counted twice.
 */
#include "folders/roots.h"

#include <cmath>
#include <set>

#include "base/format.h"
#include "base/text.h"
#include "folders/mft_scan.h"

namespace qv {

namespace {

// Bytes of used space a scan reads per second, by medium. Reading the
// table costs about one 1 KiB record per file, a few GB for a full terabyte,
// streamed in large blocks.
double scanRate(const Root& r) {
    if (r.FromTable) {
        if (r.Media == "SSD") return 100e9;
        if (r.Media == "HD") return 30e9;
        return 60e9;
    }
    if (r.Media == "SSD") return 5e9;
    if (r.Media == "HD") return 1.5e9;
    return 4e9;
}

// A root without a device name counts as its own device, keyed by its path. The reference points
// into r.
const std::string& deviceOf(const Root& r) { return r.Device.empty() ? r.Path : r.Device; }

// The first root of each device: later volumes of one device share its space.
std::vector<const Root*> firstOfEachDevice(const std::vector<Root>& roots) {
    std::set<std::string> seen;
    std::vector<const Root*> out;
    for (const Root& r : roots)
        if (seen.insert(deviceOf(r)).second) out.push_back(&r);
    return out;
}

std::uint64_t usedBytes(const std::vector<Root>& roots) {
    std::uint64_t sum = 0;
    for (const Root* r : firstOfEachDevice(roots)) sum += r->UsedBytes;
    return sum;
}

// The leading space lets the text follow "usados" directly. Roots of unknown medium add nothing,
// so an SSD beside one still gives " em SSD".
std::string mediaSuffix(const std::vector<Root>& roots) {
    bool ssd = false, hd = false;
    for (const Root& r : roots) {
        ssd = ssd || r.Media == "SSD";
        hd = hd || r.Media == "HD";
    }
    if (ssd && hd) return " em SSD e HD";
    if (ssd) return " em SSD";
    if (hd) return " em HD";
    return "";
}

}  // namespace

std::vector<Root> LocalRoots(VolumeSource& volumes) {
    std::vector<Root> roots;
    for (const VolumeFacts& v : volumes.volumes()) {
        if (!v.Fixed || !v.SpaceKnown || v.TotalBytes == 0 || v.USB) continue;
        Root r;
        r.Path = v.Path;
        r.Device = v.Device;
        r.Fstype = v.Fstype;
        r.Media = v.Media;
        r.TotalBytes = v.TotalBytes;
        // The sizes are unsigned: free space above the total would wrap to a huge number, so it
        // gives 0.
        r.UsedBytes = v.FreeBytes < v.TotalBytes ? v.TotalBytes - v.FreeBytes : 0;
        roots.push_back(std::move(r));
    }
    return roots;
}

bool wholeNtfsVolume(const Root& r) {
    // Device "C:" matches path "C:\" in either case; a volume mounted in a folder does not.
    return equalFoldASCII(r.Fstype, "NTFS") && !r.Device.empty() && equalFoldASCII(r.Path, r.Device + "\\");
}

void markTableRoots(std::vector<Root>& roots, RawVolumes& raw, std::chrono::steady_clock::duration bound) {
    for (Root& r : roots) r.FromTable = tableReadable(r, raw, bound);
}

std::chrono::duration<double> scanEstimate(const std::vector<Root>& roots) {
    // Fixed base, returned even for no roots. 500 GB on an SSD gives 3 + 100 = 103 seconds walked,
    // 3 + 5 = 8 from the table.
    double seconds = 3;
    for (const Root* r : firstOfEachDevice(roots)) seconds += static_cast<double>(r->UsedBytes) / scanRate(*r);
    return std::chrono::duration<double>(seconds);
}

std::string humanGB(std::uint64_t bytes) {
    double b = static_cast<double>(bytes);
    // Rounds halves up, where the format alone could round them to even: 2.5e9 bytes give "3 GB".
    if (b < 1e12) return qv::sprintf("%.0f GB", std::floor(b / 1e9 + 0.5));
    std::string text = qv::sprintf("%.1f TB", b / 1e12);
    if (size_t dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
    return text;
}

std::string Question(const std::vector<Root>& roots) {
    std::string text =
        "O quorvex vai gerar o inventário deste computador (uns 5 segundos).\n\n"
        "A análise opcional das pastas que mais ocupam espaço mostra só pastas, nunca nomes de arquivos.\n";
    text += qv::sprintf("Neste computador ela leva %s (%s usados%s).\n\n",
                        HumanDuration(scanEstimate(roots), DurationStyle::Estimate).c_str(),
                        humanGB(usedBytes(roots)).c_str(), mediaSuffix(roots).c_str());
    text += "Referência para a análise das pastas:\n";
    struct Reference {
        std::uint64_t bytes;
        const char* media;
    };
    for (Reference ref : {Reference{250'000'000'000, "SSD"}, Reference{500'000'000'000, "SSD"},
                          Reference{1'000'000'000'000, "SSD"}, Reference{500'000'000'000, "HD"},
                          Reference{1'000'000'000'000, "HD"}}) {
        // FromTable stays false, so the references show walking times: 250 GB on an SSD is 3 + 50
        // = 53 seconds.
        Root r;
        r.Media = ref.media;
        r.UsedBytes = ref.bytes;
        text += qv::sprintf("   %s usados em %s: %s\n", humanGB(ref.bytes).c_str(), ref.media,
                            HumanDuration(scanEstimate({r}), DurationStyle::Estimate).c_str());
    }
    return text;
}

}  // namespace qv
