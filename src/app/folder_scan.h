#pragma once
// The folder analysis as the console runs it: the scan under its own time
// limit, with a live line of what has been found so far.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/console.h"
#include "base/context.h"
#include "folders/roots.h"
#include "model/report.h"
#include "platform/platform.h"

namespace qv {

// "Analisando pastas em C:\: 1.234 arquivos, 5.6 GB, 2m5s"; a root read
// from its NTFS table says so, its figures being a first count.
std::string folderProgressLine(const std::string& root, std::uint64_t files, std::uint64_t bytes,
                               std::chrono::seconds elapsed, bool fromTable = false);

// Scans the roots until ctx ends (the caller gives it the folder scan's time
// limit), showing the live line every 400 ms and ending it with a line break
// when it was shown. ctx is cancelled on return, which lets a walker left
// behind on a folder that never answered stop once it comes back.
FoldersSection scanFolders(Console& console, Platform& platform, const std::vector<Root>& roots, const Context& ctx);

}  // namespace qv
