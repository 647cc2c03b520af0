#include "collectors/edid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

constexpr std::array<std::uint8_t, 8> kHeader = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kDescriptorOffsets[] = {54, 72, 90, 108};
constexpr size_t kDescriptorSize = 18;
constexpr size_t kTextSize = 13;

constexpr std::uint8_t kTagSerial = 0xFF;
constexpr std::uint8_t kTagUnspecifiedText = 0xFE;
constexpr std::uint8_t kTagProductName = 0xFC;

// Fillers that makers leave in fields they did not set.
constexpr std::uint32_t kSerialFillerOnes = 0x01010101;
constexpr std::uint32_t kSerialFillerAllSet = 0xFFFFFFFF;
constexpr std::uint8_t kYearFiller = 0xFF;

constexpr std::pair<std::string_view, std::string_view> kVendors[] = {
    {"ACR", "Acer"},         {"AOC", "AOC"},         {"APP", "Apple"},          {"AUO", "AU Optronics"},
    {"AUS", "ASUS"},         {"BNQ", "BenQ"},        {"BOE", "BOE"},            {"CMN", "Innolux"},
    {"CSO", "CSOT"},         {"DEL", "Dell"},        {"ENC", "EIZO"},           {"GBT", "Gigabyte"},
    {"GSM", "LG"},           {"HKC", "HKC"},         {"HPN", "HP"},             {"HSD", "HannStar"},
    {"HWP", "HP"},           {"IVM", "iiyama"},      {"IVO", "InfoVision"},     {"LEN", "Lenovo"},
    {"LGD", "LG Display"},   {"MEI", "Panasonic"},   {"MSI", "MSI"},            {"NEC", "NEC"},
    {"PHL", "Philips"},      {"SAM", "Samsung"},     {"SDC", "Samsung Display"}, {"SHP", "Sharp"},
    {"SNY", "Sony"},         {"TCL", "TCL"},         {"TSB", "Toshiba"},        {"VSC", "ViewSonic"},
    {"XMI", "Xiaomi"},       {"KDB", "Kyocera"},     {"LPL", "LG Philips"},     {"CHI", "Chimei"},
    {"QDS", "Quanta Display"}, {"SEC", "Samsung"},   {"AMW", "AMW"},            {"PGS", "Princeton"},
    {"MS_", "Microsoft"},
};

std::uint32_t littleEndian(std::span<const std::uint8_t> b) {
    std::uint32_t v = 0;
    for (size_t i = b.size(); i-- > 0;) v = (v << 8) | b[i];
    return v;
}

// The descriptor text before trimming, so that a name spread over several
// descriptors keeps the blanks where its parts meet.
std::string descriptorText(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::uint8_t c : bytes) {
        if (c == '\n') break;
        if (c >= 32 && c <= 126) out += static_cast<char>(c);
    }
    return out;
}

// A product name longer than one descriptor fills all 13 bytes of the first
// one, without a line feed, and goes on in the next product-name descriptor
// as plain text. Later descriptors that are empty, or filled with bytes that
// are no text, are left alone: some screens repeat the descriptor as filler.
class ProductName {
public:
    void add(std::span<const std::uint8_t> bytes) {
        const bool text = plainText(bytes);
        if (continues_ && text) {
            name_ += descriptorText(bytes);
        } else if (trimSpace(name_).empty()) {
            name_ = descriptorText(bytes);
        } else {
            continues_ = false;
            return;
        }
        continues_ = text && std::find(bytes.begin(), bytes.end(), '\n') == bytes.end();
    }
    std::string text() const { return trimSpace(name_); }

private:
    static bool plainText(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t c : bytes) {
            if (c == '\n') return true;
            if (c < 32 || c > 126) return false;
        }
        return true;
    }
    std::string name_;
    bool continues_ = false;
};

std::string vendorID(std::uint8_t hi, std::uint8_t lo) {
    const unsigned id = static_cast<unsigned>(hi) << 8 | lo;
    std::string letters;
    for (int shift : {10, 5, 0}) letters += static_cast<char>(0x40 | ((id >> shift) & 0x1F));
    return letters;
}

// Blank chips and some makers fill unused descriptors with 0x01 or 0xFF;
// read as a timing, such a filler would give a 1x1 screen.
bool filler(std::span<const std::uint8_t> d) {
    return (d[0] == 0x01 || d[0] == 0xFF) && std::all_of(d.begin(), d.end(), [&](std::uint8_t b) { return b == d[0]; });
}

// The first detailed timing: the native mode of most screens. An interlaced
// timing describes one field, half the frame's lines, sent at the field rate.
void applyTiming(std::span<const std::uint8_t> d, Monitor& m) {
    const unsigned clock = littleEndian(d.subspan(0, 2));
    const unsigned hActive = d[2] + (static_cast<unsigned>(d[4] >> 4) << 8);
    const unsigned hBlank = d[3] + (static_cast<unsigned>(d[4] & 0x0F) << 8);
    const unsigned vActive = d[5] + (static_cast<unsigned>(d[7] >> 4) << 8);
    const unsigned vBlank = d[6] + (static_cast<unsigned>(d[7] & 0x0F) << 8);
    const bool interlaced = (d[17] & 0x80) != 0;
    if (hActive == 0 || vActive == 0) return;
    m.Resolution = qv::sprintf("%ux%u", hActive, interlaced ? vActive * 2 : vActive);
    const double lines = vActive + vBlank + (interlaced ? 0.5 : 0.0);
    const double dots = static_cast<double>(hActive + hBlank) * lines;
    if (dots > 0) m.RefreshHz = round1(clock * 10000.0 / dots);
}

}  // namespace

std::string edidText(std::span<const std::uint8_t> bytes) { return trimSpace(descriptorText(bytes)); }

std::string pnpVendorName(std::string_view id) {
    for (const auto& [code, name] : kVendors)
        if (code == id) return std::string(name);
    return std::string(id);
}

Result<Monitor> parseEDID(std::span<const std::uint8_t> edid) {
    if (edid.size() < kEDIDBlockSize)
        return Error(qv::sprintf("EDID com %zu bytes: o bloco básico tem 128", edid.size()));
    if (!std::equal(kHeader.begin(), kHeader.end(), edid.begin()))
        return Error("cabeçalho de EDID inválido (esperado 00 FF FF FF FF FF FF 00)");

    Monitor m;
    const std::string letters = vendorID(edid[8], edid[9]);
    m.Manufacturer = pnpVendorName(letters);
    m.ProductCode = qv::sprintf("%s%04X", letters.c_str(), littleEndian(edid.subspan(10, 2)));
    if (std::uint32_t serial = littleEndian(edid.subspan(12, 4));
        serial != 0 && serial != kSerialFillerOnes && serial != kSerialFillerAllSet)
        m.Serial = std::to_string(serial);
    if (edid[17] != 0 && edid[17] != kYearFiller) m.Year = 1990 + edid[17];
    if (const unsigned h = edid[21], v = edid[22]; h != 0 && v != 0) {
        m.SizeCm = qv::sprintf("%u x %u cm", h, v);
        m.SizeInches = round1(std::sqrt(static_cast<double>(h * h + v * v)) / 2.54);
    }

    bool timingSeen = false;
    ProductName productName;
    std::string unspecified;
    for (size_t offset : kDescriptorOffsets) {
        const auto d = edid.subspan(offset, kDescriptorSize);
        if (filler(d)) continue;
        if (d[0] != 0 || d[1] != 0) {
            if (!timingSeen) applyTiming(d, m);
            timingSeen = true;
            continue;
        }
        const auto text = d.subspan(5, kTextSize);
        switch (d[3]) {
            case kTagSerial:
                if (std::string s = edidText(text); !s.empty()) m.Serial = s;
                break;
            case kTagProductName:
                productName.add(text);
                break;
            case kTagUnspecifiedText:
                if (unspecified.empty()) unspecified = edidText(text);
                break;
            default:
                break;
        }
    }

    const std::string name = productName.text();
    m.Model = !name.empty() ? name : !unspecified.empty() ? unspecified : m.ProductCode;
    m.Name = trimSpace(m.Manufacturer + " " + m.Model);
    return m;
}

}  // namespace qv
