// Times the NTFS table reader on an image file beside the floor, reading the
// table's bytes alone, and prints what the tree holds per folder. The walk
// of the same image, mounted, is timed by the script that calls this.
//
//   mft_bench IMAGE [RUNS]
//
// Each run times the floor, then the reader, then the reader with one thread,
// one right after the other, so that all meet the same load on a shared
// machine; the ratio is taken per run, and the median and the spread of the
// runs are printed. With QUORVEX_BENCH_COLD set, the image leaves the page
// cache before each timing, as a volume read unbuffered on Windows never
// finds its bytes in memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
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

// Drops the image's pages from the page cache, so that the next timing
// reads the disk (whatever cache the disk or a virtual machine's host keeps
// is beyond reach).
void evict(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

struct Timed {
    double wall = 0, cpu = 0;
};

// The reader as the program runs it, with `threads` reading threads (0: as
// many as the program takes).
qv::Error timeReader(const char* image, std::size_t threads, Timed& t, qv::Node& root, qv::MftCounts& counts) {
    auto volume = qv::openImageBytes(image);
    if (!volume.ok()) return volume.error();
    root = qv::Node("\\");
    qv::Progress progress;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpuSeconds();
    if (qv::Error e = qv::readMft(qv::Context::background(), std::move(*volume), root, progress, counts,
                                  qv::MftReading{.threads = threads}))
        return e;
    t = {since(start), cpuSeconds() - cpu};
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "uso: mft_bench IMAGEM [EXECUÇÕES]\n");
        return 2;
    }
    const char* image = argv[1];
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    const char* coldSetting = std::getenv("QUORVEX_BENCH_COLD");
    const bool cold = coldSetting && *coldSetting && std::string(coldSetting) != "0";
    std::printf("load at start: %s; %u processors; page cache %s\n", load().c_str(), std::thread::hardware_concurrency(),
                cold ? "dropped before each timing (QUORVEX_BENCH_COLD)" : "warm after the first run");
    std::vector<double> floors, readers, singles, ratios, singleRatios, floorCpus, readerCpus;
    std::uint64_t tableBytes = 0, total = 0, perFolder = 0, folders = 0;
    qv::MftCounts counts;
    for (int i = 0; i < runs; ++i) {
        auto floorVolume = qv::openImageBytes(image);
        if (!floorVolume.ok()) return fail(floorVolume.error());
        if (cold) evict(image);
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        auto read = qv::readMftBytesOnly(**floorVolume);
        double floorCpu = cpuSeconds() - cpu, floor = since(start);
        if (!read.ok()) return fail(read.error());
        tableBytes = *read;

        qv::Node root("\\");
        Timed reader, single;
        if (cold) evict(image);
        if (qv::Error e = timeReader(image, 0, reader, root, counts)) return fail(e);
        total = root.total;
        std::uint64_t bytes = treeBytes(root, folders);
        perFolder = folders ? bytes / folders : 0;
        // One thread shows what the parsing itself costs beside the copy.
        if (cold) evict(image);
        if (qv::Error e = timeReader(image, 1, single, root, counts)) return fail(e);
        if (root.total != total) return fail(qv::Error("one thread and several gave different trees"));

        std::printf("run %d: reader %.3f s (cpu %.3f s), one thread %.3f s, floor %.3f s (cpu %.3f s), ratio %.2f, "
                    "load %s\n",
                    i + 1, reader.wall, reader.cpu, single.wall, floor, floorCpu, reader.wall / floor, load().c_str());
        floors.push_back(floor);
        readers.push_back(reader.wall);
        singles.push_back(single.wall);
        ratios.push_back(reader.wall / floor);
        singleRatios.push_back(single.wall / floor);
        floorCpus.push_back(floorCpu);
        readerCpus.push_back(reader.cpu);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Spread r = spread(readers), f = spread(floors), q = spread(ratios), rc = spread(readerCpus), fc = spread(floorCpus),
           s1 = spread(singles), q1 = spread(singleRatios);
    std::printf("table: %llu bytes; files %llu, folders %llu, bytes %llu, records skipped %llu\n",
                (unsigned long long)tableBytes, (unsigned long long)counts.files, (unsigned long long)counts.folders,
                (unsigned long long)total, (unsigned long long)counts.skipped);
    std::printf("reader: median %.3f s (%.3f to %.3f); cpu median %.3f s\n", r.median, r.min, r.max, rc.median);
    std::printf("reader, one thread: median %.3f s (%.3f to %.3f); ratio to the floor %.2f\n", s1.median, s1.min,
                s1.max, q1.median);
    std::printf("floor:  median %.3f s (%.3f to %.3f); cpu median %.3f s\n", f.median, f.min, f.max, fc.median);
    std::printf("ratio reader/floor: median %.2f (%.2f to %.2f) over %d runs\n", q.median, q.min, q.max, runs);
    std::printf("tree: %llu bytes per folder; peak memory %ld KiB; build %s; load at end: %s\n",
                (unsigned long long)perFolder, usage.ru_maxrss, QUORVEX_BUILD_TYPE, load().c_str());
    return 0;
}
