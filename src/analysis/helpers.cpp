#include <locale>

#include "analysis/rules.h"
#include "base/format.h"
#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {
constexpr size_t kRegexInputMax = 256;
}

std::regex asciiRegex(const char* pattern, bool icase) {
    std::regex re;
    re.imbue(std::locale::classic());
    auto flags = std::regex::ECMAScript;
    if (icase) flags |= std::regex::icase;
    re.assign(pattern, flags);
    return re;
}

std::string regexInput(std::string_view s) { return std::string(s.substr(0, kRegexInputMax)); }

std::string ghzText(double mhz) { return decimalComma(qv::sprintf("%.2f GHz", mhz / 1000)); }

std::string decimalComma(std::string s) {
    if (size_t dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
    return s;
}

std::string bytes1024(u64 n) { return humanBytes(kUnits1024, static_cast<double>(n), 1024); }
std::string bytes1000(u64 n) { return humanBytes(kUnits1000, static_cast<double>(n), 1000); }

std::string stripGPUVendor(std::string name) {
    for (std::string_view prefix : {"NVIDIA ", "AMD ", "Intel ", "Intel(R) "})
        if (startsWith(name, prefix)) name.erase(0, prefix.size());
    return name;
}

std::string searchURL(const std::string& query) {
    static const char* hex = "0123456789ABCDEF";
    std::string q;
    for (unsigned char c : query) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) q += static_cast<char>(c);
        else if (c == ' ') q += '+';
        else {
            q += '%';
            q += hex[c >> 4];
            q += hex[c & 15];
        }
    }
    return "https://www.google.com/search?q=" + q;
}

std::string thousandsBR(u64 n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

}  // namespace qv
