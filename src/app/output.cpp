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

Error writeHTML(const std::string& path, const Report& report) {
    auto file = OutputFile::create(path, 0666);
    if (!file.ok()) return file.error();
    if (Error err = Render(**file, report)) {
        (*file)->close();
        return err.wrap("renderizar: ");
    }
    Error err = (*file)->sync();
    (*file)->close();
    return err;
}

Error writeJSON(const std::string& path, const Report& report) {
    auto json = toJSON(report, true);
    if (!json.ok()) return json.error().wrap("gravar JSON: ");
    auto file = OutputFile::create(path, 0644);
    if (!file.ok()) return file.error().wrap("gravar JSON: ");
    if (Error err = (*file)->write(*json)) return err.wrap("gravar JSON: ");
    Error err = (*file)->sync();
    (*file)->close();
    return err.wrap("gravar JSON: ");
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
