// Scans one folder as a single root and prints what it found, how long it
// took and the process's peak memory. The folder's tree stays whole until the
// report tree is built, so the peak covers every node and name.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "folders/scan.h"
#include "platform/linux/scan_listing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: folder_scan PASTA\n");
        return 2;
    }
    qv::Root root;
    root.Path = argv[1];
    root.Media = "SSD";
    qv::linux_sys::LinuxScanLister lister;
    qv::FoldersSection section;
    int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    auto start = std::chrono::steady_clock::now();
    qv::Scan(qv::Context::background(), {root}, nullptr, section, lister, cpus);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (section.Roots.empty()) return 1;
    const qv::FolderRoot& r = section.Roots[0];
    std::printf("files %llu folders %llu unreadable %llu bytes %llu seconds %.3f peak_kib %ld build %s\n",
                (unsigned long long)r.Files, (unsigned long long)r.Dirs, (unsigned long long)r.Unreadable,
                (unsigned long long)r.ScannedBytes, seconds, usage.ru_maxrss, QUORVEX_BUILD_TYPE);
    return 0;
}
