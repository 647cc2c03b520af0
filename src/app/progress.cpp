/*
 * Shows a stream of status texts either as one rewritten line or as spaced-out plain lines, a
 * choice fixed at construction. finish() clears the state, so the next update() prints at once.
 */
#include "app/progress.h"

#include <utility>

#include "base/text.h"

namespace qv {

TerminalProgress::TerminalProgress(Console& console, std::function<Clock::time_point()> now)
    : console_(console), now_(std::move(now)), inPlace_(console.outputIsConsole()) {}

void TerminalProgress::update(std::string_view text) {
    if (!inPlace_) {
        Clock::time_point now = now_();
        if (shown_ && now - printedAt_ < kPlainEvery) {
            pending_ = text;
            return;
        }
        console_.out("  " + std::string(text) + "\n");
        printedAt_ = now;
        pending_.clear();
        shown_ = true;
        return;
    }
    size_t length = utf8Length(text);
    // After 30 code points, a text of 22 gets 8 spaces; the comparison keeps the unsigned
    // subtraction from wrapping.
    size_t pad = last_ > length ? last_ - length : 0;
    last_ = length;
    shown_ = true;
    console_.out("\r  " + std::string(text) + std::string(pad, ' '));
}

void TerminalProgress::finish() {
    if (!inPlace_ && !pending_.empty()) console_.out("  " + pending_ + "\n");
    else if (inPlace_ && shown_) console_.out("\n");
    shown_ = false;
    last_ = 0;
    pending_.clear();
}

}  // namespace qv
