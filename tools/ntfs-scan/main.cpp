// ntfs-scan IMAGE: reads an NTFS image file through its master file table
// and prints what the folder scan would report of it, as one JSON object:
//   {"source":"mft","files":N,"folders":N,"bytes":N,"seconds":X,"skippedRecords":N,"tree":T}
// T is the pruned tree as the report writes it, the root named "\".
// An image the reader cannot use prints {"fallback":"<why>"} and exits 3:
// the scan would walk that volume instead.
// ntfs-scan -walk DIR: the same object for a folder (a mounted image)
// walked as the scan walks, with "source":"walk".
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/arguments.h"
#include "app/console.h"
#include "base/format.h"
#include "folders/mft_scan.h"
#include "folders/scan.h"
#include "model/json.h"
#include "platform/platform.h"

namespace {

// The tree's root carries the same name whichever way it was read.
constexpr const char* kRootName = "\\";

// Written as the report writes a folder node: k and c only when not empty.
void appendNode(std::string& out, const qv::FolderNode& n) {
    out += "{\"n\":" + qv::jsonText(n.Name) + ",\"s\":" + std::to_string(n.Size) + ",\"f\":" + std::to_string(n.Files);
    if (!n.Kind.empty()) out += ",\"k\":" + qv::jsonText(n.Kind);
    if (!n.Children.empty()) {
        out += ",\"c\":[";
        for (std::size_t i = 0; i < n.Children.size(); ++i) {
            if (i) out += ",";
            appendNode(out, n.Children[i]);  // a pruned tree is at most nine levels deep
        }
        out += "]";
    }
    out += "}";
}

std::string result(const char* source, std::uint64_t files, std::uint64_t folders, std::uint64_t bytes, double seconds,
                   std::uint64_t skipped, qv::FolderNode tree) {
    tree.Name = kRootName;
    std::string out = qv::sprintf("{\"source\":\"%s\",\"files\":%llu,\"folders\":%llu,\"bytes\":%llu,\"seconds\":%.3f,"
                                  "\"skippedRecords\":%llu,\"tree\":",
                                  source, (unsigned long long)files, (unsigned long long)folders,
                                  (unsigned long long)bytes, seconds, (unsigned long long)skipped);
    appendNode(out, tree);
    return out + "}\n";
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int readImage(qv::Console& console, const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    auto fallback = [&](const qv::Error& why) {
        console.out("{\"fallback\":" + qv::jsonText(why.message()) + "}\n");
        return 3;
    };
    auto volume = qv::openImageBytes(path);
    if (!volume.ok()) return fallback(volume.error());
    qv::Node root(kRootName);
    qv::Progress progress;
    qv::MftCounts counts;
    if (qv::Error e = qv::readMft(qv::Context::background(), std::move(*volume), root, progress, counts))
        return fallback(e);
    console.out(result("mft", counts.files, counts.folders, root.total, since(start), counts.skipped,
                       qv::prune(root, root.total, 0)));
    return 0;
}

int walkFolder(qv::Console& console, const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    qv::Root root;
    root.Path = path;
    root.Media = "SSD";
    qv::FoldersSection section;
    int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    qv::Scan(qv::Context::background(), {root}, nullptr, section, qv::realPlatform().scanLister, cpus);
    const qv::FolderRoot& r = section.Roots[0];
    console.out(result("walk", r.Files, r.Dirs, r.ScannedBytes, since(start), 0, *r.Tree));
    return r.Dirs == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    qv::Console& console = qv::systemConsole();
    const std::vector<std::string> args = qv::commandLineArguments(argc, argv);
    try {
        if (args.size() == 1 && !args[0].empty() && args[0][0] != '-') return readImage(console, args[0]);
        if (args.size() == 2 && args[0] == "-walk") return walkFolder(console, args[1]);
    } catch (const std::exception& e) {
        // Only running out of memory gets here; the scan would walk instead.
        console.out("{\"fallback\":" + qv::jsonText(e.what()) + "}\n");
        return 3;
    }
    console.err("uso: ntfs-scan IMAGEM | ntfs-scan -walk PASTA\n"
                "  lê uma imagem NTFS pela tabela de arquivos (MFT), ou percorre uma pasta,\n"
                "  e mostra em JSON o que a análise de pastas diria dela\n");
    return 2;
}
