// Serialises and reads back a large report: 5,000 installed programs, 500
// program-usage rows and a 5,000-node folder tree. Prints the figures.
#include <chrono>
#include <cstdio>

#include "model/json.h"

namespace {

// Builds the nodes depth first, all calls drawing on the one budget, so starting from 5000 it
// makes exactly 5,000 nodes. A full subtree under the root would need 9,331 nodes, more than the
// budget, so the root gets one child, and that child gets three full subtrees of 1,555 nodes and a
// fourth cut at 333.
qv::FolderNode tree(int& budget, int depth) {
    qv::FolderNode node{"pasta " + std::to_string(budget), static_cast<qv::u64>(budget) * 4096, 12, "", {}};
    --budget;
    for (int i = 0; i < 6 && budget > 0 && depth < 6; ++i) node.Children.push_back(tree(budget, depth + 1));
    return node;
}

qv::Report largeReport() {
    qv::Report r = qv::NewReport("quorvex", "0.5.1");
    for (int i = 0; i < 5000; ++i)
        r.Software.Programs.push_back({"Programa " + std::to_string(i), "1.2." + std::to_string(i), "Editora & Cia",
                                       "2024-05-01", 123456789ULL + static_cast<qv::u64>(i), "todos os usuários"});
    for (int i = 0; i < 500; ++i) {
        qv::ProgramUsage u;
        u.Name = "processo" + std::to_string(i);
        u.Exe = u.Name + ".exe";
        u.Path = "C:\\Program Files\\" + u.Exe;
        u.Users = {"maria"};
        u.CPUPercent = i * 0.13;
        u.MemBytes = 1ULL << 27;
        r.Processes.CPUNow.push_back(u);
    }
    qv::FolderRoot root;
    root.Path = "C:\\";
    // A named variable, since tree counts it down through a reference; it is used up when the call
    // returns.
    int budget = 5000;
    root.Tree = tree(budget, 0);
    r.Folders.Roots.push_back(root);
    return r;
}

double ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
    qv::Report r = largeReport();
    const int rounds = 20;
    double writeBest = 1e9, readBest = 1e9;
    size_t bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        std::string json = qv::toJSON(r, true).value();
        auto t1 = std::chrono::steady_clock::now();
        // Making the empty report counts towards the read time; destroying it does not, as that
        // happens after t2.
        qv::Report back = qv::NewReport("quorvex", "0.5.1");
        if (qv::Error err = qv::fromJSON(json, back)) {
            std::fprintf(stderr, "%s\n", err.message().c_str());
            return 1;
        }
        auto t2 = std::chrono::steady_clock::now();
        // Other load can only add time, so the fastest round is the closest to the real cost.
        writeBest = std::min(writeBest, ms(t1 - t0));
        readBest = std::min(readBest, ms(t2 - t1));
        bytes = json.size();
    }
#ifndef QUORVEX_BUILD_TYPE
#define QUORVEX_BUILD_TYPE "unknown"
#endif
    // The round trip adds the two minima, which may come from different rounds.
    std::printf("report JSON (%s build): %zu bytes; write %.2f ms, read %.2f ms, round trip %.2f ms (best of %d)\n",
                QUORVEX_BUILD_TYPE, bytes, writeBest, readBest, writeBest + readBest, rounds);
    return 0;
}
