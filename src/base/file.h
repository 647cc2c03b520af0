#pragma once
// Files named by UTF-8 paths, with the system's own error texts.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/writer.h"

namespace qv {

std::filesystem::path toPath(const std::string& utf8);
std::string fromPath(const std::filesystem::path& p);

// The system's description of the last error of the calling thread.
std::string lastSystemError();

// A file opened for writing; created or truncated.
class OutputFile : public Writer {
public:
    // mode: permission bits on systems that have them (before the process mask).
    static Result<std::shared_ptr<OutputFile>> create(const std::string& path, int mode);
    ~OutputFile() override;

    Error write(std::string_view bytes) override;
    Error sync();    // flushes to stable storage
    void close();

private:
    explicit OutputFile(std::FILE* f, std::string path) : f_(f), path_(std::move(path)) {}
    std::FILE* f_;
    std::string path_;
};

// Reads a whole file; the error names the path.
Result<std::string> readFile(const std::string& path);

// Creates and removes a probe file named ".quorvex-teste-*" in folder.
bool canCreateFileIn(const std::string& folder);

}  // namespace qv
