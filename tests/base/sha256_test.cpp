/*
 * Compares SHA-256 and HMAC-SHA-256 with known digests, written as lowercase hex so that a
 * mismatch can be read. The one-shot sha256 is checked against fixed values first; the piecewise
 * Sha256 object is then held to the one-shot result, so a fault in the first can show up in both
 * tests.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// High half of the byte first, then the low half: 0xba becomes "ba". Two digits per byte keep
// leading zeros.
std::string hex(const Sha256Digest& d) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : d) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<std::uint8_t> repeat(std::uint8_t byte, std::size_t n) { return std::vector<std::uint8_t>(n, byte); }

// The standard's examples, and lengths around the 56 and 64 bytes where the
// padding spills into a second block.
TEST(Sha256, MatchesTheStandardsVectors) {
    struct Case { std::string in; const char* want; };
    // Padding needs one marker byte and eight length bytes. 55 bytes make 55 + 1 + 8 = 64 and fill
    // one block exactly; 56 need a second. 119 and 120 are the same edge one block later.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The failure note gives the length, since the longest input is a million bytes.
    for (const Case& c : cases) EXPECT_EQ(hex(sha256(bytesOf(c.in))), c.want) << c.in.size() << " bytes";
}

TEST(Sha256, GivesTheSameDigestWhateverPiecesTheInputComesIn) {
    const std::string text(200, 'q');
    const std::string whole = hex(sha256(bytesOf(text)));
    // The sizes leave the 64-byte block partly filled, exactly full or overrun by one. 199 leaves
    // a last piece of a single byte.
    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 199u}) {
        Sha256 h;
        // substr shortens the last piece by itself: with 63 the pieces are 63, 63, 63 and 11.
        for (std::size_t at = 0; at < text.size(); at += piece) h.update(std::string_view(text).substr(at, piece));
        EXPECT_EQ(hex(h.finish()), whole) << piece;
    }
}

// RFC 4231, cases 1, 2, 3, 6 and 7 (6 and 7 have keys longer than a block),
// and a key of exactly one block.
TEST(HmacSha256, MatchesTheRfcVectors) {
    // Keys and data are bytes, not strings, because several are runs of values such as 0xaa that
    // are not text.
    struct Case { std::vector<std::uint8_t> key, data; const char* want; };
    auto text = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // A key longer than the 64-byte block is hashed first, while one of exactly 64 is used as it
    // stands, so the 131-byte and 64-byte keys take different paths. The last case has neither key
    // nor data and must still give a digest.
    const Case cases[] = {
        {repeat(0x0b, 20), text("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {text("Jefe"), text("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {repeat(0xaa, 20), repeat(0xdd, 50), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {repeat(0xaa, 131), text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {repeat(0xaa, 131),
         text("This is a test using a larger than block-size key and a larger than block-size data. The key needs "
              "to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        {repeat(0xaa, 64), text("x"), "ce3c639dcb9d8baae5d44c3b8b5e233faab4d1860e07489af5c84f213998bd79"},
        {{}, {}, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(hmacSha256(c.key, c.data)), c.want) << c.key.size() << " key bytes";
}

}  // namespace
}  // namespace qv
