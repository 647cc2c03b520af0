// Whether Windows 11 supports a processor: the published AMD model list plus
// generation rules for Intel, the newer AMD parts and Qualcomm.
#include <array>
#include <string_view>

#include "analysis/rules.h"
#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

// The AMD processors the published list names, in its order.
constexpr std::array<std::string_view, 302> kAMDAccepted = {
    "amd 3015e", "amd 3020e", "athlon 3000g", "athlon 300ge", "athlon 300u", "athlon 320ge", "athlon 7120e",
    "athlon 7120u", "athlon 7220e", "athlon 7220u", "athlon gold 3150c", "athlon gold 3150g",
    "athlon gold 3150ge", "athlon gold 3150u", "athlon silver 3050c", "athlon silver 3050e",
    "athlon silver 3050ge", "athlon silver 3050u", "athlon gold pro 3125ge", "athlon gold pro 3150g",
    "athlon gold pro 3150ge", "athlon gold pro 4150ge", "athlon pro 300ge", "athlon pro 300u",
    "athlon pro 3045b", "epyc 7252", "epyc 7262", "epyc 7272", "epyc 7282", "epyc 7302", "epyc 7313",
    "epyc 7343", "epyc 7352", "epyc 7402", "epyc 7413", "epyc 7443", "epyc 7452", "epyc 7453", "epyc 7502",
    "epyc 7513", "epyc 7532", "epyc 7542", "epyc 7543", "epyc 7552", "epyc 7642", "epyc 7643", "epyc 7662",
    "epyc 7663", "epyc 7702", "epyc 7713", "epyc 7742", "epyc 7763", "epyc 7232p", "epyc 72f3", "epyc 7302p",
    "epyc 7313p", "epyc 73f3", "epyc 7402p", "epyc 7443p", "epyc 74f3", "epyc 7502p", "epyc 7543p",
    "epyc 75f3", "epyc 7702p", "epyc 7713p", "epyc 7f32", "epyc 7f52", "epyc 7f72", "epyc 7h12",
    "ryzen embedded r2312", "ryzen embedded r2314", "ryzen embedded r2514", "ryzen embedded r2544", "ryzen z1",
    "ryzen z1 extreme", "ryzen 3 3100", "ryzen 3 4100", "ryzen 3 2300x", "ryzen 3 3200g", "ryzen 3 3200ge",
    "ryzen 3 3200u", "ryzen 3 3250c", "ryzen 3 3250u", "ryzen 3 3300u", "ryzen 3 3350u", "ryzen 3 4300g",
    "ryzen 3 4300ge", "ryzen 3 4300u", "ryzen 3 5125c", "ryzen 3 5300g", "ryzen 3 5300ge", "ryzen 3 5300u",
    "ryzen 3 5400u", "ryzen 3 5425c", "ryzen 3 5425u", "ryzen 3 7320e", "ryzen 3 7320u", "ryzen 3 7330u",
    "ryzen 3 7335u", "ryzen 3 7440u", "ryzen 3 5380u", "ryzen 3 pro 3200g", "ryzen 3 pro 3200ge",
    "ryzen 3 pro 3300u", "ryzen 3 pro 4350g", "ryzen 3 pro 4350ge", "ryzen 3 pro 4450u", "ryzen 3 pro 5350g",
    "ryzen 3 pro 5350ge", "ryzen 3 pro 5450u", "ryzen 3 pro 5475u", "ryzen 3 pro 7330u", "ryzen 3 pro 4355g",
    "ryzen 3 pro 4355ge", "ryzen 5 2600", "ryzen 5 3600", "ryzen 5 4500", "ryzen 5 5500", "ryzen 5 5600",
    "ryzen 5 7600", "ryzen 5 2500x", "ryzen 5 2600e", "ryzen 5 2600x", "ryzen 5 3350g", "ryzen 5 3350ge",
    "ryzen 5 3400g", "ryzen 5 3400ge", "ryzen 5 3450u", "ryzen 5 3500", "ryzen 5 3500c", "ryzen 5 3500u",
    "ryzen 5 3500x", "ryzen 5 3550h", "ryzen 5 3580u", "ryzen 5 3600x", "ryzen 5 3600xt", "ryzen 5 4500u",
    "ryzen 5 4600g", "ryzen 5 4600ge", "ryzen 5 4600h", "ryzen 5 4600hs", "ryzen 5 4600u", "ryzen 5 5300g",
    "ryzen 5 5300ge", "ryzen 5 5425u", "ryzen 5 5500u", "ryzen 5 5560u", "ryzen 5 5600g", "ryzen 5 5600ge",
    "ryzen 5 5600h", "ryzen 5 5600hs", "ryzen 5 5600u", "ryzen 5 5600x", "ryzen 5 5625c", "ryzen 5 5625u",
    "ryzen 5 6600h", "ryzen 5 6600hs", "ryzen 5 6600u", "ryzen 5 7520u", "ryzen 5 7530u", "ryzen 5 7535hs",
    "ryzen 5 7535u", "ryzen 5 7540u", "ryzen 5 7600x", "ryzen 5 7640hs", "ryzen 5 7640s", "ryzen 5 7640u",
    "ryzen 5 7645hx", "ryzen 5 7640h", "ryzen 5 pro 2600", "ryzen 5 pro 3600", "ryzen 5 pro 5645",
    "ryzen 5 pro 3350g", "ryzen 5 pro 3350ge", "ryzen 5 pro 3400g", "ryzen 5 pro 3400ge", "ryzen 5 pro 3500u",
    "ryzen 5 pro 4650g", "ryzen 5 pro 4650ge", "ryzen 5 pro 4650u", "ryzen 5 pro 5475u", "ryzen 5 pro 5650g",
    "ryzen 5 pro 5650ge", "ryzen 5 pro 5650hs", "ryzen 5 pro 5650hx", "ryzen 5 pro 5650u", "ryzen 5 pro 5675u",
    "ryzen 5 pro 5750g", "ryzen 5 pro 5750ge", "ryzen 5 pro 6650h", "ryzen 5 pro 6650hs", "ryzen 5 pro 6650u",
    "ryzen 5 pro 7530u", "ryzen 5 pro 7540u", "ryzen 5 pro 7640u", "ryzen 5 pro 4655g", "ryzen 5 pro 4655ge",
    "ryzen 7 2700", "ryzen 7 5800", "ryzen 7 7700", "ryzen 7 2700e", "ryzen 7 2700x", "ryzen 7 3700c",
    "ryzen 7 3700u", "ryzen 7 3700x", "ryzen 7 3750h", "ryzen 7 3780u", "ryzen 7 3800x", "ryzen 7 3800xt",
    "ryzen 7 4700g", "ryzen 7 4700ge", "ryzen 7 4700u", "ryzen 7 4800h", "ryzen 7 4800hs", "ryzen 7 4800u",
    "ryzen 7 5700g", "ryzen 7 5700ge", "ryzen 7 5700u", "ryzen 7 5700x", "ryzen 7 5800h", "ryzen 7 5800hs",
    "ryzen 7 5800u", "ryzen 7 5800x", "ryzen 7 5800x3d", "ryzen 7 5825c", "ryzen 7 5825u", "ryzen 7 6800h",
    "ryzen 7 6800hs", "ryzen 7 6800u", "ryzen 7 6810u", "ryzen 7 7700x", "ryzen 7 7730u", "ryzen 7 7735hs",
    "ryzen 7 7735u", "ryzen 7 7736u", "ryzen 7 7745hx", "ryzen 7 7800x3d", "ryzen 7 7840h", "ryzen 7 7840hs",
    "ryzen 7 7840s", "ryzen 7 7840u", "ryzen 7 pro 2700", "ryzen 7 pro 3700", "ryzen 7 pro 5845",
    "ryzen 7 pro 2700x", "ryzen 7 pro 3700u", "ryzen 7 pro 4750g", "ryzen 7 pro 4750ge", "ryzen 7 pro 4750u",
    "ryzen 7 pro 5850hs", "ryzen 7 pro 5850hx", "ryzen 7 pro 5850u", "ryzen 7 pro 5875u", "ryzen 7 pro 6850h",
    "ryzen 7 pro 6850hs", "ryzen 7 pro 6850u", "ryzen 7 pro 6860z", "ryzen 7 pro 7730u", "ryzen 7 pro 7840u",
    "ryzen 9 5900", "ryzen 9 7900", "ryzen 9 3900", "ryzen 9 3900x", "ryzen 9 3900xt", "ryzen 9 3950x",
    "ryzen 9 4900h", "ryzen 9 4900hs", "ryzen 9 5900hs", "ryzen 9 5900hx", "ryzen 9 5900x", "ryzen 9 5950x",
    "ryzen 9 5980hs", "ryzen 9 5980hx", "ryzen 9 6900hs", "ryzen 9 6900hx", "ryzen 9 6980hs", "ryzen 9 6980hx",
    "ryzen 9 7845hx", "ryzen 9 7900x", "ryzen 9 7900x3d", "ryzen 9 7940h", "ryzen 9 7940hs", "ryzen 9 7945hx",
    "ryzen 9 7950x", "ryzen 9 7950x3d", "ryzen 9 pro 3900", "ryzen 9 pro 5945", "ryzen 9 pro 6950h",
    "ryzen 9 pro 6950hs", "ryzen embedded v2516", "ryzen embedded v2546", "ryzen embedded v2718",
    "ryzen embedded v2748", "ryzen threadripper pro 3945wx", "ryzen threadripper pro 3955wx",
    "ryzen threadripper pro 3975wx", "ryzen threadripper pro 3995wx", "ryzen threadripper pro 5945wx",
    "ryzen threadripper pro 5955wx", "ryzen threadripper pro 5965wx", "ryzen threadripper pro 5975wx",
    "ryzen threadripper pro 5995wx"
};

// A plain substring test with no word boundaries, so "core" is also found inside "12-cores";
// callers order their checks with that in mind.
bool contains(const std::string& s, std::string_view w) { return s.find(w) != std::string::npos; }

// After each erase the search resumes at the same position, because the text behind the match has
// moved up to it. The pattern must not be empty: it would be found again without shortening the
// text, and the loop would not end.
std::string removeAll(std::string s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

// Looks for each listed name in the name as given and again with the Athlon tier words taken out.
// The list has some models without their tier: "athlon silver 7120u" becomes "athlon 7120u" and is
// found, while "athlon gold 3150u" is found as it stands.
bool onAMDList(const std::string& n) {
    const std::string stripped = removeAll(removeAll(n, "silver "), "gold ");
    for (std::string_view name : kAMDAccepted)
        if (containsWord(n, name) || containsWord(stripped, name)) return true;
    return false;
}

// Goes from the exact list to ever broader rules, so the order decides the answer. The list has to
// come first: "ryzen 5 2600" is accepted there, though the series rule further down refuses the
// 2000 series. Expects a name from normalizeCPUName, as the list and patterns are in small
// letters.
Win11CPU amdCPU(const std::string& n) {
    static const std::regex ryzenZ = asciiRegex(R"(\bryzen z\d)");
    // Group 1 is the thousands digit of the model, group 2 the other three. "pro" may stand before
    // or after the tier digit: "ryzen 5 pro 5650u" gives 5 and "650", and "ryzen threadripper
    // 3970x" gives 3 and "970".
    static const std::regex ryzenSeries =
        asciiRegex(R"(\bryzen (?:threadripper )?(?:pro )?(?:[3579] )?(?:pro )?(\d)(\d{3}))");
    // Group 2 is the last of the four digits, which tells the EPYC generation; "epyc 7601" gives
    // "760" and "1".
    static const std::regex epyc = asciiRegex(R"(\bepyc (\d{3})(\d))");
    std::smatch m;
    if (onAMDList(n)) return {Level::Ok, "está na lista de processadores AMD aceitos"};
    // Names such as "ryzen ai 9 hx 370" have no four-digit model where the series pattern wants
    // one, so without this check they would end at the refusal on the last line.
    if (contains(n, "ryzen ai") || std::regex_search(n, ryzenZ))
        return {Level::Ok, "AMD Ryzen de geração mais nova que a lista, que vale como aceita"};
    if (std::regex_search(n, m, ryzenSeries)) {
        // The group is exactly one digit, so the subtraction gives 0 to 9.
        int s = m[1].str()[0] - '0';
        if (s >= 7) return {Level::Ok, qv::sprintf("AMD Ryzen série %d000, mais nova que a lista, que vale como aceita", s)};
        // Takes series 3000 to 6000 for models the list lacks: "ryzen threadripper 3970x" gives 3
        // and is accepted here.
        if (s >= 3)
            return {Level::Ok, qv::sprintf("AMD Ryzen série %d000: o modelo não aparece na lista, mas a série é aceita", s)};
        // The accepted 2000 models have already returned from the list check, so what arrives here
        // is refused, such as "ryzen 5 2500u".
        if (s == 2)
            return {Level::No,
                    "AMD Ryzen série 2000 fora da lista: desta série só entram os de 2ª geração (2300X, 2500X, 2600, "
                    "2700 e variações)"};
        // Only a leading 0 or 1 is left by now; "ryzen 7 1700" gives 1.
        return {Level::No, "AMD Ryzen série 1000 (1ª geração): a lista começa na série 2000"};
    }
    if (std::regex_search(n, m, epyc)) {
        // "epyc 7601" ends in 1 and is refused; "epyc 9654" ends in 4 and is accepted without
        // being on the list.
        if (m[2].str() == "1") return {Level::No, "AMD EPYC de 1ª geração: a lista começa na 2ª"};
        return {Level::Ok, "AMD EPYC de 2ª geração ou mais nova"};
    }
    // Accepted Athlons have returned from the list check, so the family name alone is enough to
    // refuse here.
    if (contains(n, "athlon"))
        return {Level::No, "AMD Athlon fora da lista: só entram os Athlon 3000G, 300GE, Gold/Silver 3000 e 7120/7220"};
    if (!contains(n, "ryzen")) return {Level::No, "processador AMD anterior ao Ryzen (série A, FX, Phenom ou semelhante)"};
    // Reached by Ryzen names that neither the list nor the patterns know, such as "ryzen embedded
    // v1605b", where "embedded" keeps the series pattern from matching.
    return {Level::No, "AMD Ryzen fora da lista de modelos aceitos"};
}

// Intel Core i3/i5/i7/i9 with a model number; Level is None when the
// generation could not be told and the later rules decide.
Win11CPU intelCoreI(const std::string& digits, const std::string& suffix) {
    // Gives 0 when the digits tell no generation; none of the tests below then holds and the empty
    // result is returned.
    int g = intelGen(digits);
    if (g >= 8) return {Level::Ok, qv::sprintf("Intel Core %dª geração: aceito", g)};
    // Generation 7 comes only from four or five digits, so digits[1] exists. "i9-7900x" has '9'
    // there and passes, "i5-7640x" has '6' and goes on to the refusal. Testing only the start of
    // the suffix lets "i9-7980xe" in too.
    if (g == 7 && startsWith(suffix, "x") && (digits[1] == '8' || digits[1] == '9'))
        return {Level::Ok, "Intel Core série 7000X: aceito"};
    // This model also has '8' as its second digit, but its suffix does not start with "x", so the
    // rule above leaves it for this one. It has to stand before the general refusal of generation
    // 7.
    if (g == 7 && digits == "7820" && suffix == "hq")
        return {Level::Unknown, "Intel Core i7-7820HQ: aceito só em alguns equipamentos (como o Surface Studio 2)"};
    if (g >= 1) return {Level::No, qv::sprintf("Intel Core %dª geração: a lista começa na 8ª", g)};
    return {};
}

// The letter before the number picks the threshold, as the series are numbered separately. An
// empty letter means a bare number, such as "celeron 5205u"; the letters after the number are not
// passed in.
Win11CPU celeron(const std::string& letter, int num) {
    // "g4900" and "n4020" pass, "g3930" and "n3350" do not. 3867 is the one bare number below 4000
    // that is let in.
    bool ok = (letter == "g" && num >= 4900) || ((letter == "j" || letter == "n") && num >= 4000) ||
              (letter.empty() && (num >= 4000 || num == 3867));
    if (ok) return {Level::Ok, "Intel Celeron de série aceita"};
    return {Level::No, "Intel Celeron de geração anterior às aceitas"};
}

// The tier arrives as the pattern captured it, with its trailing space, hence the comparison with
// "gold "; it is empty when the name has none.
Win11CPU pentium(const std::string& tier, const std::string& letter, int num) {
    // With a letter only the number counts: "g5400" passes and "g4560" does not. Without one, 4410
    // is the lower bound, so "pentium 4405u" is refused, unless the name says gold.
    bool ok = (!letter.empty() && num >= 5000) || (letter.empty() && (num >= 4410 || tier == "gold "));
    if (ok) return {Level::Ok, "Intel Pentium de série aceita"};
    return {Level::No, "Intel Pentium de geração anterior às aceitas"};
}

// Tries the families one after another, and the first match answers, except that a Core i name
// without a clear generation falls through to the later rules. Expects a normalized name. The word
// "cpu" is optional in several patterns because normalizing removes it only when " @" follows.
Win11CPU intelCPU(const std::string& n) {
    static const std::regex coreNew = asciiRegex(R"(\bcore (?:ultra [3579]|[3579] \d{3}))");
    // Normalizing turns "Intel(R) Processor N100" into "intel n100", which matches here.
    static const std::regex lowPower = asciiRegex(R"(\bi3-n\d{3}\b|\bintel (?:processor )?(?:n\d{2,3}|u?300)\b)");
    // The digits are taken greedily and the rest becomes the suffix: "i7-1065g7" gives "1065" and
    // "g7", so the 7 at the end does not disturb the generation.
    static const std::regex coreI = asciiRegex(R"(\bi[3579]-(\d{3,5})([a-z0-9]*))");
    // First-generation names have a space where later ones have a hyphen, and sometimes a letter
    // before the number, as in "core i5 cpu m 520".
    static const std::regex coreFirst = asciiRegex(R"(\bcore i[3579] (?:cpu )?(?:[a-z] )?\d{3}[a-z]?\b)");
    // Takes the first digit after the hyphen as the generation: "core m3-8100y" gives 8, "core
    // m-5y71" gives 5.
    static const std::regex coreM = asciiRegex(R"(\bcore m[357]?-(\d))");
    static const std::regex celeronRe = asciiRegex(R"(\bceleron (?:cpu )?([gjn]?)(\d{4})([a-z]*))");
    static const std::regex pentiumRe = asciiRegex(R"(\bpentium (gold |silver )?(?:cpu )?([gjn]?)(\d{4})([a-z]*))");
    static const std::regex xeonNew = asciiRegex(
        R"(\bxeon (?:bronze|silver|gold|platinum|e-2\d{3}|w-\d{4,5}|w[3579]-\d{4}|d-(?:17|18|27|28)\d\d))");
    // The hyphen keeps the two Xeon patterns apart: "w3520" matches here, "w-2123" matches the
    // accepted series.
    static const std::regex xeonOld = asciiRegex(R"(\bxeon (?:cpu )?(?:e[357]-|[xlwe]\d{4}|d-1[5-6]|d-21))");
    std::smatch m;

    if (std::regex_search(n, coreNew)) return {Level::Ok, "Intel Core Ultra ou Core (Series 1/2): aceito"};
    if (std::regex_search(n, lowPower)) return {Level::Ok, "Intel de baixo consumo (série N/300) de geração aceita"};
    if (std::regex_search(n, m, coreI)) {
        Win11CPU r = intelCoreI(m[1].str(), m[2].str());
        // Level::None means the digits told nothing, so the search goes on instead of returning an
        // empty answer.
        if (r.Level != Level::None) return r;
    }
    if (std::regex_search(n, coreFirst)) return {Level::No, "Intel Core de 1ª geração: a lista começa na 8ª"};
    if (std::regex_search(n, m, coreM)) {
        int d = m[1].str()[0] - '0';
        if (d >= 8) return {Level::Ok, qv::sprintf("Intel Core m %dª geração: aceito", d)};
        return {Level::No, qv::sprintf("Intel Core m %dª geração: a lista começa na 8ª", d)};
    }
    // The pattern allows exactly four digits, so stoi can neither throw nor overflow here or in
    // the next line.
    if (std::regex_search(n, m, celeronRe)) return celeron(m[1].str(), std::stoi(m[2].str()));
    if (std::regex_search(n, m, pentiumRe)) return pentium(m[1].str(), m[2].str(), std::stoi(m[3].str()));
    if (std::regex_search(n, xeonNew)) return {Level::Ok, "Intel Xeon de série aceita"};
    if (std::regex_search(n, xeonOld)) return {Level::No, "Intel Xeon de geração anterior às aceitas"};
    if (contains(n, "xeon")) return {Level::Unknown, "Intel Xeon: confira o modelo na lista da Microsoft"};
    // A name with one of these four words belongs to an older family that matched no rule above,
    // and is refused. Any other stays unknown rather than being called unsupported.
    if (!contains(n, "atom") && !contains(n, "core 2") && !contains(n, "pentium") && !contains(n, "celeron"))
        return {Level::Unknown, "não deu para reconhecer a geração do processador"};
    return {Level::No, "processador Intel anterior às gerações aceitas"};
}

}  // namespace

// Brings the name into the form the list and patterns expect: small letters, no marks, clock speed
// or graphics suffix, single spaces. "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz" becomes "intel
// core i7-8550u", and "AMD Ryzen 5 3600 6-Core Processor" becomes "amd ryzen 5 3600".
std::string normalizeCPUName(const std::string& name) {
    // The registered and trade-mark signs are written as their UTF-8 bytes.
    static const std::regex marks = asciiRegex(
        R"(\((?:r|tm|c)\)|)"
        "\xC2\xAE|\xE2\x84\xA2"
        R"(|\bcpu @.*$|\s+@\s.*$|\bwith radeon.*$|\bw/ radeon.*$|\b\d+-core processor\b|\bprocessor\b)");
    static const std::regex spaces = asciiRegex(R"(\s+)");
    // Each mark becomes a space, not nothing, so that the words on both sides stay apart. The
    // extra spaces this leaves are why the collapsing and trimming come last.
    std::string n = std::regex_replace(toLowerASCII(regexInput(name)), marks, " ");
    return trimSpace(std::regex_replace(n, spaces, " "));
}

// Reads the generation from the model number's length and leading digits; 0 means it cannot be
// told, as with an empty text or any character that is not a digit.
int intelGen(std::string_view digits) {
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    switch (digits.size()) {
        case 3: return 1;
        // A leading 1 in four digits starts a two-digit generation: "1135" gives 1 + 10 = 11,
        // while "8250" gives 8.
        case 4: return digits[0] == '1' ? (digits[1] - '0') + 10 : digits[0] - '0';
        // Five digits carry the generation in the first two: "13700" gives 1 * 10 + 3 = 13.
        case 5: return (digits[0] - '0') * 10 + (digits[1] - '0');
        default: return 0;
    }
}

// Normalizes the name once and hands it to the maker's rules. Virtual processors are sorted out
// first, since the name a virtual machine shows says nothing of the host's processor.
Win11CPU win11CPU(const std::string& model) {
    static const std::regex virtualCPU = asciiRegex(R"(\b(?:qemu|kvm|virtual cpu|bochs)\b)");
    const std::string n = normalizeCPUName(model);
    if (n.empty()) return {Level::Unknown, "o modelo do processador não foi identificado"};
    if (std::regex_search(n, virtualCPU))
        return {Level::Unknown, "processador virtual (máquina virtual): vale o processador real do computador hospedeiro"};
    // Must come before the Intel test: an AMD name may contain "core", as in "12-cores", and would
    // otherwise pass for Intel.
    if (contains(n, "amd") || contains(n, "ryzen") || contains(n, "athlon") || contains(n, "epyc")) return amdCPU(n);
    if (contains(n, "snapdragon") || contains(n, "microsoft sq"))
        return {Level::Ok, "processador Qualcomm Snapdragon aceito para Windows em ARM"};
    // Keeps unrelated names away from intelCPU, whose answers all speak of Intel or of an
    // unrecognized generation.
    if (!contains(n, "intel") && !contains(n, "core") && !contains(n, "celeron") && !contains(n, "pentium") &&
        !contains(n, "xeon") && !contains(n, "atom"))
        return {Level::Unknown, "processador fora das listas publicadas (Intel, AMD e Qualcomm)"};
    return intelCPU(n);
}

}  // namespace qv
