#pragma once
// The program's text output. Texts are UTF-8; each system's console gets them
// in the form it shows correctly.
#include <string>
#include <string_view>

namespace qv {

class Console {
public:
    virtual ~Console() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

// The process's standard output and error.
Console& systemConsole();

// Collects what would be printed; for tests.
class RecordingConsole : public Console {
public:
    void out(std::string_view text) override { out_.append(text); }
    void err(std::string_view text) override { err_.append(text); }
    const std::string& stdout_() const { return out_; }
    const std::string& stderr_() const { return err_; }

private:
    std::string out_, err_;
};

}  // namespace qv
