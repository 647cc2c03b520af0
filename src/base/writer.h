#pragma once
// Where rendered output goes. A write error carries the system's own text.
#include <string>
#include <string_view>

#include "base/error.h"

namespace qv {

class Writer {
public:
    virtual ~Writer() = default;
    virtual Error write(std::string_view bytes) = 0;
};

class StringWriter : public Writer {
public:
    Error write(std::string_view bytes) override {
        text_.append(bytes);
        return {};
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace qv
