#pragma once
// SHA-256 and HMAC-SHA-256, for the labels of an anonymous copy: the page
// computes the same labels with the browser's own implementation, so both
// must follow the standard to the bit.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void update(std::span<const std::uint8_t> data);
    void update(std::string_view text);
    // The digest of everything given; the object is spent afterwards.
    Sha256Digest finish();

private:
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;  // bytes given so far
};

Sha256Digest sha256(std::span<const std::uint8_t> data);

// HMAC with SHA-256; keys longer than a block are hashed first, as the
// standard says.
Sha256Digest hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace qv
