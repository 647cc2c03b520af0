// Reads family, socket and kind of part from the processor's marketing name.
#include "analysis/rules.h"
#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

// Case-sensitive substring test: identifyCPU passes the lowered name with lower-case words, and a
// word also matches inside a longer one.
bool containsAny(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// The caller's pattern captures exactly three digits, so num[0] exists. "265" with "K" is a
// desktop part with a socket; "155H" fails on the first digit and "285H" on the suffix, so both
// count as notebook parts without a socket.
CPUIdentity intelCoreUltra(const std::string& num, const std::string& suffix) {
    CPUIdentity id;
    if (num[0] == '2' && (suffix.empty() || suffix == "K" || suffix == "KF" || suffix == "F" || suffix == "T")) {
        id.Socket = "LGA1851";
        id.Family = "Intel Core Ultra 200S";
    } else {
        id.Mobile = true;
        id.Family = "Intel Core Ultra (notebook)";
    }
    return id;
}

// The limits are upper bounds tested in rising order, so generation 8 passes the "<= 7" line and
// gets LGA1151v2. Above 14 the socket stays empty.
const char* intelSocket(int gen) {
    if (gen <= 3) return "LGA1155";
    if (gen <= 5) return "LGA1150";
    if (gen <= 7) return "LGA1151";
    if (gen <= 9) return "LGA1151v2";
    if (gen <= 11) return "LGA1200";
    if (gen <= 14) return "LGA1700";
    return "";
}

CPUIdentity intelCoreI(const std::string& num, const std::string& suffix) {
    CPUIdentity id;
    int gen = intelGen(num);
    id.Family = qv::sprintf("Intel Core %dª geração", gen);
    // Any suffix that starts with a mobile letter group: H, HX, U, Y, P, M, G, V, C...
    if (!suffix.empty() && std::string_view("HUYPMGVC").find(suffix[0]) != std::string_view::npos) {
        id.Mobile = true;
        id.Family += " (notebook)";
    } else if (!suffix.empty() && suffix[0] == 'X') {
        id.Server = true;
    } else {
        // No suffix, or one such as K, F or T, ends here. Generation 4 is marked Legacy and still
        // gets its socket, LGA1150.
        id.Legacy = gen <= 5;
        id.Socket = intelSocket(gen);
    }
    return id;
}

// n is the number after the G. G4560 gives LGA1151, G5400 LGA1151v2, G6400 LGA1200 and G7400
// LGA1700; below 3900 the result is Legacy with no socket.
CPUIdentity intelPentiumCeleron(int n) {
    CPUIdentity id;
    if (n < 3900) {
        id.Legacy = true;
        id.Family = "Intel Pentium/Celeron antigo";
        return id;
    }
    id.Family = "Intel Pentium/Celeron";
    id.Socket = n < 4900 ? "LGA1151" : n < 6000 ? "LGA1151v2" : n < 7000 ? "LGA1200" : "LGA1700";
    return id;
}

// The suffix is matched whole and decides before the series does: 7 with "HS" is mobile, 7 with
// "X3D" is AM5. Series 6 is mobile whatever its suffix.
CPUIdentity amdRyzen(int series, const std::string& suffix) {
    static const std::regex mobileSuffix = asciiRegex("^(U|H|HS|HX|HX3D|C|E)$");
    CPUIdentity id;
    id.Family = qv::sprintf("AMD Ryzen série %d000", series);
    if (std::regex_match(suffix, mobileSuffix)) {
        id.Mobile = true;
        id.Family += " (notebook)";
    } else if (series == 6) {
        id.Mobile = true;
    } else {
        id.Socket = series <= 5 ? "AM4" : series >= 7 ? "AM5" : "";
    }
    return id;
}

}  // namespace

CPUIdentity identifyCPU(const std::string& model) {
    static const std::regex lowPower = asciiRegex(R"(\b[NJ]\d{3,4}\b)");
    static const std::regex coreUltra = asciiRegex(R"(Ultra [3579] (\d{3})([A-Z]{0,2}))");
    // The letters stop at the next digit, so "i7-1165G7" yields "1165" and "G", and that G marks
    // it mobile.
    static const std::regex coreI = asciiRegex(R"(i[3579]-(\d{4,5})([A-Z]{0,3}))");
    static const std::regex pentiumCeleron = asciiRegex(R"((?:Pentium|Celeron).*?\bG(\d{4}))");
    static const std::regex ryzen =
        asciiRegex(R"(Ryzen (?:Threadripper )?(?:PRO )?(?:[3579] )?(?:PRO )?(\d)(\d{3})([A-Z0-9]*))");
    static const std::regex athlon = asciiRegex(R"(Athlon(?: Gold| Silver| PRO)? (\d{3,4})G)");
    static const std::regex amdA = asciiRegex(R"(AMD A\d+-)");

    // The match results point into this string, so it must outlive m.
    const std::string name = regexInput(trimSpace(model));
    const std::string lower = toLowerASCII(name);
    CPUIdentity id;
    std::smatch m;

    // The first match wins, so this test must stay ahead of the Ryzen pattern, which also accepts
    // "Ryzen Threadripper 3970X" and would give it an AM4 socket.
    if (containsAny(lower, {"xeon", "epyc", "threadripper"})) {
        id.Server = true;
        id.Family = "processador de servidor/estação de trabalho";
    } else if (lower.find("ryzen ai") != std::string::npos) {
        id.Mobile = true;
        id.Family = "Ryzen AI (notebook)";
    } else if (containsAny(lower, {"celeron n", "celeron j", "pentium n", "pentium silver", "atom"}) ||
               std::regex_search(name, lowPower)) {
        id.Mobile = true;
        id.Family = "processador de baixo consumo (soldado)";
    } else if (std::regex_search(name, m, coreUltra)) {
        id = intelCoreUltra(m[1].str(), m[2].str());
    } else if (std::regex_search(name, m, coreI)) {
        id = intelCoreI(m[1].str(), m[2].str());
    } else if (std::regex_search(name, m, pentiumCeleron)) {
        // The pattern captured four digits, so stoi can neither throw nor overflow.
        id = intelPentiumCeleron(std::stoi(m[1].str()));
    } else if (std::regex_search(name, m, ryzen)) {
        id = amdRyzen(m[1].str()[0] - '0', m[3].str());
    } else if (std::regex_search(name, athlon)) {
        id.Socket = "AM4";
        id.Family = "AMD Athlon";
    } else if (lower.find("amd fx") != std::string::npos || std::regex_search(name, amdA) ||
               lower.find("phenom") != std::string::npos) {
        id.Legacy = true;
        id.Family = "AMD FX/A-series (AM3+/FM2+)";
    } else if (containsAny(lower, {"apple", "snapdragon", "cortex"})) {
        id.Mobile = true;
        id.Family = "processador ARM (soldado)";
    }
    // A name that no branch recognises comes back as a default CPUIdentity.
    return id;
}

}  // namespace qv
