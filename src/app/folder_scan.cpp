/*
 * Runs the folder scan on the calling thread while a second thread redraws the progress line. The
 * scan fills the shared counters that the second thread reads, and a flag under a mutex tells that
 * thread to end.
 */
#include "app/folder_scan.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/options.h"
#include "app/progress.h"
#include "base/format.h"
#include "base/text.h"
#include "folders/scan.h"

namespace qv {

std::string folderProgressLine(const std::string& root, std::uint64_t files, std::uint64_t bytes,
                               std::chrono::seconds elapsed, bool fromTable) {
    const char* format = fromTable ? "Lendo a tabela de arquivos (MFT) de %s: %s arquivos, %.1f GB, %s"
                                   : "Analisando pastas em %s: %s arquivos, %.1f GB, %s";
    return qv::sprintf(format, root.c_str(),
                       thousands(files).c_str(), static_cast<double>(bytes) / 1e9,
                       formatDuration(elapsed).c_str());
}

FoldersSection scanFolders(Console& console, Platform& platform, const std::vector<Root>& roots,
                           const Context& ctx) {
    Progress progress;
    TerminalProgress line(console);
    std::mutex mu;
    std::condition_variable wake;
    bool stop = false;
    std::thread ticker([&] {
        auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mu);
        for (;;) {
            // Returns true only once stop is set; a timeout redraws the line, a stray wake-up does
            // not.
            if (wake.wait_for(lock, std::chrono::milliseconds(400), [&] { return stop; })) return;
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            line.update(folderProgressLine(progress.current(), progress.Files.load(), progress.Bytes.load(),
                                           std::chrono::seconds(std::llround(seconds)), progress.FromTable.load()));
        }
    });
    FoldersSection section;
    // hardware_concurrency may return 0 when the count is unknown, so at least 1 is passed.
    Scan(ctx, roots, &progress, section, platform.scanLister,
         static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), &platform.rawVolumes);
    {
        // Setting the flag under the lock keeps the ticker from missing the wake-up between its
        // test and its sleep.
        std::lock_guard<std::mutex> lock(mu);
        stop = true;
    }
    wake.notify_all();
    // The ticker uses this function's locals by reference, and must be gone before the line is
    // finished.
    ticker.join();
    line.finish();
    ctx.cancel();
    return section;
}

}  // namespace qv
