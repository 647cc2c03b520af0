#include "report/render.h"

#include "base/format.h"
#include "base/text.h"
#include "model/json.h"
#include "platform/random.h"
#include "report/anonymous.h"
#include "report/page_template.h"

namespace qv {

namespace {

const Result<PageTemplate>& preparedTemplate() {
    static const Result<PageTemplate> prepared = PageTemplate::parse(embeddedTemplate());
    return prepared;
}

// The title and the sidebar show at most this much of the name: a page whose
// sidebar must lay out a name of thousands of characters opens slowly.
constexpr size_t kShownHostLength = 200;

std::string hostnameOf(const Report& report) {
    if (report.Tool.Anonymous) return kAnonymousName;
    if (report.System.Hostname.empty()) return "desconhecido";
    return capText(report.System.Hostname, kShownHostLength);
}

bool fileNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// A new key for every page written: 32 random bytes as a JSON string of hex
// digits. Without a random source the page gets null and keeps the buyer's
// notes for the visit only.
std::string notesKey() {
    unsigned char key[32];
    if (secureRandom(key, sizeof key)) return "null";
    std::string out = "\"";
    for (unsigned char b : key) out += qv::sprintf("%02x", b);
    return out + "\"";
}

}  // namespace

Error prepareTemplate() { return preparedTemplate().error(); }

std::string htmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '\'': out += "&#39;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&#34;"; break;
            default: out += c;
        }
    }
    return out;
}

std::tm localTime(std::time_t t) {
    // Render and the file name are only asked for on the main thread, so the
    // shared buffer of std::localtime is copied out before anyone else can use it.
    const std::tm* tm = std::localtime(&t);
    return tm ? *tm : std::tm{};
}

Error Render(Writer& out, const Report& report) { return Render(out, report, localTime(std::time(nullptr))); }

Error Render(Writer& out, const Report& report, const std::tm& now) {
    const auto& page = preparedTemplate();
    if (!page.ok()) return page.error();
    auto json = toJSON(report, false);
    if (!json.ok()) return json.error().wrap("serializar relatório: ");

    PageValues values;
    std::string host = hostnameOf(report);
    values.Title = htmlEscape("Inventário de hardware – " + host);
    values.Hostname = htmlEscape(host);
    values.GeneratedAt = qv::sprintf("%02d/%02d/%04d %02d:%02d", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900,
                                     now.tm_hour, now.tm_min);
    values.Version = htmlEscape(report.Tool.Version);
    values.JSON = std::move(*json);
    values.NotesKey = notesKey();
    return page->execute(out, values);
}

std::string DefaultFilename(const Report& report, const std::tm& t) {
    // An anonymous copy keeps its promise in its name too.
    std::string host = report.Tool.Anonymous ? "anonimo" : trimSpace(report.System.Hostname);
    std::string name;
    bool inRun = false;
    for (char c : host) {
        if (fileNameChar(c)) {
            name += c;
            inRun = false;
        } else if (!inRun) {
            name += '-';
            inRun = true;
        }
    }
    size_t first = name.find_first_not_of("-.");
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of("-.") - first + 1);
    if (name.empty()) name = "desconhecido";
    return qv::sprintf("relatorio-%s-%04d-%02d-%02d_%02d%02d.html", name.c_str(), t.tm_year + 1900, t.tm_mon + 1,
                       t.tm_mday, t.tm_hour, t.tm_min);
}

}  // namespace qv
