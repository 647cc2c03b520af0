/*
 * Cuts the page skeleton once into literal pieces, each followed by at most one value, then writes
 * them in order for every page. Parsing ties each marker to a member of PageValues, so writing
 * needs no name lookup. Only the template is searched for markers: a value that itself contains
 * "{{" goes out unchanged.
 */
#include "report/page_template.h"

#include "base/format.h"

namespace qv {

namespace {

struct FieldName {
    std::string_view name;
    std::string PageValues::*field;
};

constexpr FieldName kFields[] = {
    {"Title", &PageValues::Title},         {"Hostname", &PageValues::Hostname},
    {"GeneratedAt", &PageValues::GeneratedAt}, {"Version", &PageValues::Version},
    {"JSON", &PageValues::JSON},           {"NotesKey", &PageValues::NotesKey},
};

}  // namespace

Result<PageTemplate> PageTemplate::parse(std::string_view text) {
    PageTemplate t;
    size_t pos = 0;
    while (true) {
        size_t open = text.find("{{", pos);
        if (open == std::string_view::npos) {
            // The tail closes the list even when empty: "a{{.Title}}b" gives the part "a" with
            // Title, then "b" with no field.
            t.parts_.push_back({std::string(text.substr(pos)), nullptr, {}});
            return t;
        }
        size_t close = text.find("}}", open + 2);
        if (close == std::string_view::npos)
            return Error(qv::sprintf("modelo da página: \"{{\" sem fechamento na posição %zu", open));
        std::string_view inner = text.substr(open + 2, close - open - 2);
        std::string PageValues::*field = nullptr;
        // The match is exact, spaces included: "{{ .Title }}" is refused because its first
        // character is not the dot.
        if (!inner.empty() && inner.front() == '.') {
            for (const auto& f : kFields)
                if (inner.substr(1) == f.name) field = f.field;
        }
        if (!field)
            return Error(qv::sprintf("modelo da página: marcador desconhecido \"{{%.*s}}\" na posição %zu",
                                     static_cast<int>(inner.size()), inner.data(), open));
        t.parts_.push_back({std::string(text.substr(pos, open - pos)), field, std::string(inner.substr(1))});
        pos = close + 2;
    }
}

// Stops at the first failed write; what was written before it stays in the output.
Error PageTemplate::execute(Writer& out, const PageValues& values) const {
    for (const auto& part : parts_) {
        if (!part.literal.empty())
            if (Error err = out.write(part.literal)) return err;
        if (part.field)
            if (Error err = out.write(values.*part.field)) return err;
    }
    return {};
}

std::vector<std::string> PageTemplate::insertionPoints() const {
    std::vector<std::string> names;
    for (const auto& part : parts_)
        if (part.field) names.push_back(part.name);
    return names;
}

}  // namespace qv
