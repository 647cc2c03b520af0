#include "app/output.h"

#include <filesystem>
#include <system_error>

#include "base/file.h"
#include "model/json.h"
#include "report/render.h"

namespace qv {

bool writable(const std::string& folder) { return canCreateFileIn(folder); }

std::string outputDir() {
    std::vector<std::string> candidates;
    if (auto exe = executablePath()) candidates.push_back(fromPath(toPath(*exe).parent_path()));
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (!ec) candidates.push_back(fromPath(cwd));
    if (auto home = homeDir()) candidates.push_back(*home);
    for (const std::string& folder : candidates)
        if (!folder.empty() && writable(folder)) return folder;
    return ".";
}

// Both files replace an earlier one only once they are complete, so a full
// disk or a failed render never costs the user the report they had.
Error writeHTML(const std::string& path, const Report& report) {
    return replaceFile(path, 0666, [&](Writer& out) { return Render(out, report).wrap("renderizar: "); });
}

Error writeJSON(const std::string& path, const Report& report) {
    auto json = toJSON(report, true);
    if (!json.ok()) return json.error().wrap("gravar JSON: ");
    return replaceFile(path, 0644, [&](Writer& out) { return out.write(*json); }).wrap("gravar JSON: ");
}

Result<Report> loadReport(const std::string& path) {
    auto data = readFile(path);
    if (!data.ok()) return data.error();
    Report report = NewReport(kToolName, kToolVersion);
    if (Error err = fromJSON(*data, report)) return err.wrap("JSON inválido em " + path + ": ");
    return report;
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(toPath(path), ec);
    return ec ? path : fromPath(abs.lexically_normal());
}

}  // namespace qv
