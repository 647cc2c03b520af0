/*
 * Computes SHA-256 digests incrementally, and HMAC-SHA-256 on top of them. update() compresses
 * whole 64-byte blocks straight from the caller's data and keeps the remainder in buffer_, so the
 * way input is split does not change the digest. finish() feeds the padding through update()
 * before writing out state_, so it alters the hasher and must be called once, last. hmacSha256
 * runs two hashers, the digest of the inner feeding the outer.
 */
#include "base/sha256.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must stay within 1 to 31: with 0 the left shift would be by 32, which is undefined for this
// type.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

constexpr std::size_t kBlock = 64;

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::block(const std::uint8_t* p) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = bigEndian32(p + 4 * i);
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // Each word depends on ones up to 16 places back, so the schedule is filled in ascending
        // order; sums wrap modulo 2^32 as the algorithm requires.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // Shifted from h down to a so that each variable takes its neighbour's old value; t1 and
        // t2 had to be computed before this.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the previous state, not stored over it, which chains this block to all earlier
    // ones.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

void Sha256::update(std::span<const std::uint8_t> data) {
    length_ += data.size();
    std::size_t i = 0;
    if (buffered_ > 0) {
        std::size_t take = std::min(kBlock - buffered_, data.size());
        std::memcpy(buffer_.data() + buffered_, data.data(), take);
        buffered_ += take;
        i = take;
        // Still short of a block means data was used up entirely, so nothing is left for the code
        // below.
        if (buffered_ < kBlock) return;
        block(buffer_.data());
        buffered_ = 0;
    }
    for (; i + kBlock <= data.size(); i += kBlock) block(data.data() + i);
    if (i < data.size()) {
        std::memcpy(buffer_.data(), data.data() + i, data.size() - i);
        buffered_ = data.size() - i;
    }
}

void Sha256::update(std::string_view text) { update(bytesOf(text)); }

Sha256Digest Sha256::finish() {
    // Taken before the padding goes through update(), which would add it to length_.
    const std::uint64_t bits = length_ * 8;
    std::uint8_t tail[kBlock * 2] = {0x80};
    // pad is where the 8-byte length starts in tail, chosen so the message ends on a block
    // boundary. With 3 bytes buffered it is 53, and 3 + 53 + 8 = 64; with 60 the length no longer
    // fits, so it is 60 and the total is 128.
    std::size_t pad = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int k = 0; k < 8; ++k) tail[pad + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(bits >> (56 - 8 * k));
    update(std::span<const std::uint8_t>(tail, pad + 8));
    Sha256Digest out;
    for (std::size_t k = 0; k < 8; ++k) {
        out[4 * k] = static_cast<std::uint8_t>(state_[k] >> 24);
        out[4 * k + 1] = static_cast<std::uint8_t>(state_[k] >> 16);
        out[4 * k + 2] = static_cast<std::uint8_t>(state_[k] >> 8);
        out[4 * k + 3] = static_cast<std::uint8_t>(state_[k]);
    }
    return out;
}

Sha256Digest sha256(std::span<const std::uint8_t> data) {
    Sha256 h;
    h.update(data);
    return h.finish();
}

Sha256Digest hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
    std::array<std::uint8_t, kBlock> k{};
    // A key of exactly 64 bytes is used as it is; a longer one is replaced by its 32-byte digest,
    // and shorter ones keep the zero fill.
    if (key.size() > kBlock) {
        Sha256Digest d = sha256(key);
        std::memcpy(k.data(), d.data(), d.size());
    } else if (!key.empty()) {
        std::memcpy(k.data(), key.data(), key.size());
    }
    std::array<std::uint8_t, kBlock> pad;
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = k[i] ^ 0x36;
    Sha256 inner;
    inner.update(pad);
    inner.update(message);
    Sha256Digest innerDigest = inner.finish();
    // Derived again from k, since pad still holds the inner mask.
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = k[i] ^ 0x5c;
    Sha256 outer;
    outer.update(pad);
    outer.update(innerDigest);
    return outer.finish();
}

}  // namespace qv
