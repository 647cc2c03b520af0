/*
 * Chooses a folder for the report, refuses output paths that would overwrite one another, and
 * moves reports between memory and HTML or JSON files. checkOutputFiles relies on sameFile, which
 * combines the per-system fullPath, samePathText and fileIdentity. Paths travel as std::string and
 * go through toPath and fromPath where they are taken apart or joined.
 */
#include "app/output.h"

#include <filesystem>
#include <system_error>

#include "base/file.h"
#include "base/format.h"
#include "model/json.h"
#include "report/render.h"

namespace qv {

bool writable(const std::string& folder) { return canCreateFileIn(folder); }

std::optional<std::string> writableOutputDir() {
    // The order of insertion is the order of preference. A folder that cannot be determined is
    // left out, and the search goes on with the next.
    std::vector<std::string> candidates;
    if (auto exe = executablePath()) candidates.push_back(fromPath(toPath(*exe).parent_path()));
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (!ec) candidates.push_back(fromPath(cwd));
    if (auto home = homeDir()) candidates.push_back(*home);
    for (const std::string& folder : candidates)
        if (!folder.empty() && writable(folder)) return folder;
    return std::nullopt;
}

Error checkOutputFiles(const Options& o) {
    if (!o.Output.empty() && !o.JSON.empty() && sameFile(o.Output, o.JSON))
        return Error(qv::sprintf("-o e -json indicam o mesmo arquivo (%s): o JSON apagaria o relatório; "
                                 "escolha nomes diferentes",
                                 absolutePath(o.Output).c_str()));
    if (!o.Output.empty() && !o.Render.empty() && sameFile(o.Output, o.Render))
        return Error(qv::sprintf("-o indica o próprio arquivo lido por -render (%s): o relatório apagaria o JSON; "
                                 "escolha outro nome",
                                 absolutePath(o.Output).c_str()));
    // The -render file is not in this list because it is only read.
    for (auto [option, path] : {std::pair{"-o", &o.Output}, std::pair{"-json", &o.JSON}}) {
        if (path->empty()) continue;
        if (Error err = checkReplaceable(*path)) return err.wrap(std::string("opção ") + option + ": ");
    }
    return {};
}

bool sameFile(const std::string& a, const std::string& b) {
    std::string fullA = fullPath(a), fullB = fullPath(b);
    if (samePathText(fullA, fullB)) return true;
    auto idA = fileIdentity(fullA), idB = fileIdentity(fullB);
    // When just one of the two exists, the optionals differ and the answer is no; when both exist,
    // volume and number decide.
    if (idA || idB) return idA == idB;
    // Neither file exists yet, so the names and then the folders are compared. With /b a link to
    // /a, "/a/r.html" and "/b/r.html" have equal names and one folder identity, and count as the
    // same file.
    std::filesystem::path pa = toPath(fullA), pb = toPath(fullB);
    if (!samePathText(fromPath(pa.filename()), fromPath(pb.filename()))) return false;
    auto folderA = fileIdentity(fromPath(pa.parent_path()));
    // Two empty optionals compare equal, so without the test of folderA two missing folders would
    // pass for one.
    return folderA && folderA == fileIdentity(fromPath(pb.parent_path()));
}

std::vector<std::string> numberedNames(const std::string& path, int count) {
    std::filesystem::path p = toPath(path);
    std::filesystem::path folder = p.parent_path();
    std::string stem = fromPath(p.stem()), extension = fromPath(p.extension());
    // The first name is path as given. For "/d/r.html" and a count of 3, the loop adds
    // "/d/r-2.html" and "/d/r-3.html"; a count below 2 adds nothing.
    std::vector<std::string> names{path};
    for (int n = 2; n <= count; ++n)
        names.push_back(fromPath(folder / toPath(stem + "-" + std::to_string(n) + extension)));
    return names;
}

// Both files replace an earlier one only once they are complete, so a full
// disk or a failed render never costs the user the report they had.
Error writeHTML(const std::string& path, const Report& report) {
    return replaceFile(path, 0666, [&](Writer& out) { return Render(out, report).wrap("renderizar: "); });
}

Result<std::string> writeNewHTML(const std::vector<std::string>& names, const Report& report) {
    auto taken = writeNewFile(names, 0666, [&](Writer& out) { return Render(out, report).wrap("renderizar: "); });
    if (!taken.ok()) return taken.error();
    // taken holds the index of the name that was free, not the name itself.
    return names[*taken];
}

Error writeJSON(const std::string& path, const Report& report) {
    // The whole text is built in memory first, so a failed conversion returns before the file on
    // disk is touched.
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
    // Falls back to the path as given, which still serves to name the file in a message.
    return ec ? path : fromPath(abs.lexically_normal());
}

}  // namespace qv
