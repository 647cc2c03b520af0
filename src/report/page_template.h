#pragma once
// The page skeleton with its insertion points. The engine is plain text
// substitution: a value is written verbatim, so whoever fills a value escapes
// it first (the JSON needs no escaping because its serialisation never writes
// a raw '<', '>' or '&').
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/writer.h"

namespace qv {

struct PageValues {
    std::string Title, Hostname, GeneratedAt, Version, JSON;
    // The JSON text of the key the page keeps its buyer's notes with.
    std::string NotesKey;
};

class PageTemplate {
public:
    // Accepts only the known insertion points ({{.Title}}, {{.Hostname}},
    // {{.GeneratedAt}}, {{.Version}}, {{.JSON}}, {{.NotesKey}}); any other
    // "{{" is an error.
    static Result<PageTemplate> parse(std::string_view text);

    Error execute(Writer& out, const PageValues& values) const;

    // How many insertion points the template holds, in order of appearance.
    std::vector<std::string> insertionPoints() const;

private:
    struct Part {
        std::string literal;
        std::string PageValues::*field = nullptr;  // written after the literal when set
        std::string name;
    };
    std::vector<Part> parts_;
};

}  // namespace qv
