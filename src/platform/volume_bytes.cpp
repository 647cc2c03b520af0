/*
 * Serves a volume's bytes from an image file through a single open stream. Each read moves that
 * stream's position, so calls on one object must not overlap.
 */
#include "platform/volume_bytes.h"

#include <cstring>
#include <fstream>

#include "base/file.h"

namespace qv {

namespace {

class ImageBytes : public VolumeBytes {
public:
    ImageBytes(std::ifstream in, std::string path) : in_(std::move(in)), path_(std::move(path)) {}

    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        // A read past the end leaves the fail bit set, and seekg would then do nothing; clearing
        // it lets later reads work.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        // Catches a failed seek too, since read then extracts nothing.
        if (in_.gcount() != static_cast<std::streamsize>(out.size()))
            return Error("ler " + path_ + ": fim do arquivo antes do esperado");
        return {};
    }

private:
    std::ifstream in_;
    std::string path_;
};

}  // namespace

Result<std::unique_ptr<VolumeBytes>> openImageBytes(const std::string& path) {
    std::ifstream in(toPath(path), std::ios::binary);
    if (!in) return Error("abrir " + path + ": " + lastSystemError());
    return std::unique_ptr<VolumeBytes>(std::make_unique<ImageBytes>(std::move(in), path));
}

}  // namespace qv
