#pragma once
// The one-line progress display of the long steps. On a console every update
// rewrites the line in place, blanking what a longer previous text left
// behind. Sent to a file or a pipe, where a carriage return rewrites nothing,
// it writes plain lines instead, few enough to keep a log readable.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/console.h"

namespace qv {

class TerminalProgress {
public:
    using Clock = std::chrono::steady_clock;
    // Away from a console, one line at most this often, and the last text.
    static constexpr std::chrono::seconds kPlainEvery{10};

    explicit TerminalProgress(Console& console, std::function<Clock::time_point()> now = Clock::now);
    void update(std::string_view text);
    // Ends the line when anything was displayed.
    void finish();

private:
    Console& console_;
    std::function<Clock::time_point()> now_;
    bool inPlace_;
    size_t last_ = 0;  // code points of the text printed last
    bool shown_ = false;
    // Away from a console: when the last line went out, and the newest text
    // if it has not.
    Clock::time_point printedAt_{};
    std::string pending_;
};

}  // namespace qv
