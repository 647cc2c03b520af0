// Times the NTFS table reader on an image file beside the floor, reading the
// table's bytes alone, and prints what the tree holds per folder. The walk
// of the same image, mounted, is timed by the script that calls this.
//
//   mft_bench IMAGE [RUNS]
//
// Each run times the floor and then the reader, one right after the other,
// so that both meet the same load on a shared machine; the ratio is taken
// per run, and the median and the spread of the runs are printed.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "folders/mft_scan.h"

namespace {

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the process, all its threads: a machine shared with
// other work does not inflate it the way it inflates the wall clock.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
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

struct Spread {
    double median, min, max;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

int fail(const qv::Error& e) {
    std::fprintf(stderr, "%s\n", e.message().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "uso: mft_bench IMAGEM [EXECUÇÕES]\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    std::printf("load at start: %s\n", load().c_str());
    std::vector<double> floors, readers, ratios, floorCpus, readerCpus;
    std::uint64_t tableBytes = 0, total = 0, perFolder = 0, folders = 0;
    qv::MftCounts counts;
    for (int i = 0; i < runs; ++i) {
        auto floorVolume = qv::openImageBytes(argv[1]);
        if (!floorVolume.ok()) return fail(floorVolume.error());
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        auto read = qv::readMftBytesOnly(**floorVolume);
        double floorCpu = cpuSeconds() - cpu, floor = since(start);
        if (!read.ok()) return fail(read.error());
        tableBytes = *read;

        auto volume = qv::openImageBytes(argv[1]);
        if (!volume.ok()) return fail(volume.error());
        qv::Node root("\\");
        qv::Progress progress;
        start = std::chrono::steady_clock::now();
        cpu = cpuSeconds();
        if (qv::Error e = qv::readMft(qv::Context::background(), **volume, root, progress, counts)) return fail(e);
        double reader = since(start), readerCpu = cpuSeconds() - cpu;
        total = root.total;
        std::uint64_t bytes = treeBytes(root, folders);
        perFolder = folders ? bytes / folders : 0;

        std::printf("run %d: reader %.3f s (cpu %.3f s), floor %.3f s (cpu %.3f s), ratio %.2f, load %s\n", i + 1, reader,
                    readerCpu, floor, floorCpu, reader / floor, load().c_str());
        floors.push_back(floor);
        readers.push_back(reader);
        ratios.push_back(reader / floor);
        floorCpus.push_back(floorCpu);
        readerCpus.push_back(readerCpu);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Spread r = spread(readers), f = spread(floors), q = spread(ratios), rc = spread(readerCpus), fc = spread(floorCpus);
    std::printf("table: %llu bytes; files %llu, folders %llu, bytes %llu, records skipped %llu\n",
                (unsigned long long)tableBytes, (unsigned long long)counts.files, (unsigned long long)counts.folders,
                (unsigned long long)total, (unsigned long long)counts.skipped);
    std::printf("reader: median %.3f s (%.3f to %.3f); cpu median %.3f s\n", r.median, r.min, r.max, rc.median);
    std::printf("floor:  median %.3f s (%.3f to %.3f); cpu median %.3f s\n", f.median, f.min, f.max, fc.median);
    std::printf("ratio reader/floor: median %.2f (%.2f to %.2f) over %d runs\n", q.median, q.min, q.max, runs);
    std::printf("tree: %llu bytes per folder; peak memory %ld KiB; build %s; load at end: %s\n",
                (unsigned long long)perFolder, usage.ru_maxrss, QUORVEX_BUILD_TYPE, load().c_str());
    return 0;
}
