// Times the NTFS table reader on an image file beside the floor, reading the
// table's bytes alone, and prints what the tree holds per folder. The walk
// of the same image, mounted, is timed by the script that calls this.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "folders/mft_scan.h"

namespace {

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the process, which a machine shared with other work
// does not inflate the way it inflates the wall clock.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// Bytes the finished tree holds: the nodes, their child arrays and the
// names too long to sit inside the string.
std::uint64_t treeBytes(const qv::Node& root, std::uint64_t& folders) {
    std::uint64_t bytes = sizeof(qv::Node);
    folders = 0;
    std::vector<const qv::Node*> stack{&root};
    while (!stack.empty()) {
        const qv::Node* n = stack.back();
        stack.pop_back();
        ++folders;
        bytes += n->children.capacity() * sizeof(qv::Node);
        if (n->name.capacity() > std::string().capacity()) bytes += n->name.capacity() + 1;
        for (const qv::Node& c : n->children) stack.push_back(&c);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: mft_bench IMAGEM\n");
        return 2;
    }
    double floor = 1e300, floorCpu = 1e300;
    std::uint64_t tableBytes = 0;
    for (int i = 0; i < 3; ++i) {
        auto volume = qv::openImageBytes(argv[1]);
        if (!volume.ok()) return std::fprintf(stderr, "%s\n", volume.error().message().c_str()), 1;
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        auto read = qv::readMftBytesOnly(**volume);
        floorCpu = std::min(floorCpu, cpuSeconds() - cpu);
        if (!read.ok()) return std::fprintf(stderr, "%s\n", read.error().message().c_str()), 1;
        floor = std::min(floor, since(start));
        tableBytes = *read;
    }
    double reader = 1e300, readerCpu = 1e300;
    qv::MftCounts counts;
    std::uint64_t total = 0, perFolder = 0, folders = 0;
    for (int i = 0; i < 3; ++i) {
        auto volume = qv::openImageBytes(argv[1]);
        if (!volume.ok()) return 1;
        qv::Node root("\\");
        qv::Progress progress;
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        if (qv::Error e = qv::readMft(qv::Context::background(), **volume, root, progress, counts))
            return std::fprintf(stderr, "%s\n", e.message().c_str()), 1;
        reader = std::min(reader, since(start));
        readerCpu = std::min(readerCpu, cpuSeconds() - cpu);
        total = root.total;
        std::uint64_t bytes = treeBytes(root, folders);
        perFolder = folders ? bytes / folders : 0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("mft table_bytes %llu files %llu folders %llu bytes %llu skipped %llu reader_s %.3f floor_s %.3f "
                "ratio %.2f reader_cpu_s %.3f floor_cpu_s %.3f tree_bytes_per_folder %llu peak_kib %ld build %s\n",
                (unsigned long long)tableBytes, (unsigned long long)counts.files, (unsigned long long)counts.folders,
                (unsigned long long)total, (unsigned long long)counts.skipped, reader, floor,
                floor > 0 ? reader / floor : 0.0, readerCpu, floorCpu, (unsigned long long)perFolder, usage.ru_maxrss, QUORVEX_BUILD_TYPE);
    return 0;
}
