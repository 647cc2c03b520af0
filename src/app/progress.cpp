#include "app/progress.h"

#include "base/text.h"

namespace qv {

void TerminalProgress::update(std::string_view text) {
    size_t length = utf8Length(text);
    size_t pad = last_ > length ? last_ - length : 0;
    last_ = length;
    shown_ = true;
    console_.out("\r  " + std::string(text) + std::string(pad, ' '));
}

void TerminalProgress::finish() {
    if (shown_) console_.out("\n");
    shown_ = false;
    last_ = 0;
}

}  // namespace qv
