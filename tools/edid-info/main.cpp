// edid-info FILE: reads a raw EDID file (on Linux, /sys/class/drm/*/edid)
// and prints the monitor as the report would show it, one JSON object with
// the report's keys, so that a user can see where each field comes from.
// An invalid EDID prints "erro: ..." and exits with 1.
#include <fstream>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/console.h"
#include "app/run.h"
#include "base/file.h"
#include "collectors/edid.h"
#include "model/json.h"

namespace {

// Far beyond the largest EDID (256 blocks of 128 bytes): a device or a big
// file named by mistake is not read to its end.
constexpr std::streamsize kMaxBytes = 256 * 128;

qv::Result<std::vector<std::uint8_t>> readEDID(const std::string& path) {
    std::ifstream in(qv::toPath(path), std::ios::binary);
    if (!in) return qv::Error("abrir " + path + ": " + qv::lastSystemError());
    std::vector<char> buf(static_cast<size_t>(kMaxBytes));
    in.read(buf.data(), kMaxBytes);
    if (in.bad()) return qv::Error("ler " + path + ": " + qv::lastSystemError());
    return std::vector<std::uint8_t>(buf.begin(), buf.begin() + in.gcount());
}

qv::Result<std::string> monitorJSON(const qv::Monitor& m) {
    auto refresh = qv::jsonNumber(m.RefreshHz);
    auto inches = qv::jsonNumber(m.SizeInches);
    if (!refresh.ok()) return refresh.error();
    if (!inches.ok()) return inches.error();
    const std::pair<const char*, std::string> members[] = {
        {"name", qv::jsonText(m.Name)},
        {"manufacturer", qv::jsonText(m.Manufacturer)},
        {"model", qv::jsonText(m.Model)},
        {"productCode", qv::jsonText(m.ProductCode)},
        {"serial", qv::jsonText(m.Serial)},
        {"resolution", qv::jsonText(m.Resolution)},
        {"refreshHz", *refresh},
        {"sizeInches", *inches},
        {"sizeCm", qv::jsonText(m.SizeCm)},
        {"year", std::to_string(m.Year)},
    };
    std::string out = "{";
    for (const auto& [key, value] : members) {
        out += out.size() > 1 ? ",\n  \"" : "\n  \"";
        out += key;
        out += "\": " + value;
    }
    return out + "\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
    qv::Console& console = qv::systemConsole();
    const std::vector<std::string> args = qv::commandLineArguments(argc, argv);
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        console.err("uso: edid-info ARQUIVO\n"
                    "  mostra o monitor descrito por um arquivo EDID (no Linux, /sys/class/drm/*/edid)\n"
                    "  como o relatório do quorvex o mostra, em JSON\n");
        return 2;
    }
    auto bytes = readEDID(args[0]);
    if (!bytes.ok()) return qv::fail(console, bytes.error());
    auto monitor = qv::parseEDID(*bytes);
    if (!monitor.ok()) return qv::fail(console, monitor.error().wrap(args[0] + ": "));
    auto json = monitorJSON(*monitor);
    if (!json.ok()) return qv::fail(console, json.error());
    console.out(*json);
    return 0;
}
