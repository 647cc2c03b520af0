#pragma once
// The one-line progress display of the long steps: every update rewrites the
// line in place, blanking what a longer previous text left behind.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/console.h"

namespace qv {

class TerminalProgress {
public:
    explicit TerminalProgress(Console& console) : console_(console) {}
    void update(std::string_view text);
    // Ends the line when anything was displayed.
    void finish();

private:
    Console& console_;
    size_t last_ = 0;  // code points of the text printed last
    bool shown_ = false;
};

}  // namespace qv
