#include "base/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "base/text.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qv {
namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("quorvex-file-" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return fromPath(dir_ / name); }

    std::string read(const std::string& name) const {
        auto data = readFile(path(name));
        return data.ok() ? *data : "<" + data.error().message() + ">";
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(fromPath(e.path().filename()));
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
};

Error writeParts(Writer& w, std::initializer_list<std::string_view> parts) {
    for (std::string_view p : parts)
        if (Error err = w.write(p)) return err;
    return {};
}

TEST_F(ReplaceFileTest, WritesBesideTheDestinationAndMovesOverItWhenComplete) {
    std::ofstream(dir_ / "r.html", std::ios::binary) << "relatório antigo";
    std::vector<std::string> during;
    Error err = replaceFile(path("r.html"), 0644, [&](Writer& w) {
        during = names();
        // Until the end the destination keeps its old bytes.
        EXPECT_EQ(read("r.html"), "relatório antigo");
        return writeParts(w, {"<html>", "", "novo", "</html>"});
    });
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(read("r.html"), "<html>novo</html>");
    EXPECT_EQ(names(), std::vector<std::string>{"r.html"});
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(startsWith(during[0], ".quorvex-gravando-")) << during[0];
    EXPECT_EQ(during[0].size(), std::string(".quorvex-gravando-").size() + 10);

    ASSERT_FALSE(replaceFile(path("novo.json"), 0644, [](Writer& w) { return w.write("{}"); }));
    EXPECT_EQ(read("novo.json"), "{}");
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(path("novo.json").c_str(), &st), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
#endif
}

TEST_F(ReplaceFileTest, AFailureLeavesTheOldFileAndNothingElse) {
    const std::string old = std::string("relatório antigo\0com zero", 25);
    struct Case {
        const char* what;
        std::string target;  // relative to the test folder
        std::function<Error(Writer&)> produce;
        std::string wantError;  // the message starts with it
    };
    const Case cases[] = {
        {"the producer fails halfway", "r.html",
         [](Writer& w) {
             (void)w.write("metade do");
             return Error("renderizar: falhou");
         },
         "renderizar: falhou"},
        {"the producer throws", "r.html",
         [](Writer& w) -> Error {
             (void)w.write("metade do");
             throw std::runtime_error("sem memória");
         },
         ""},
        {"the folder does not exist", "falta/r.html", [](Writer& w) { return w.write("x"); },
         "criar " + path("falta/r.html") + ": "},
        {"the destination is a folder", "pasta", [](Writer& w) { return w.write("x"); },
         "gravar " + path("pasta") + ": "},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "pasta");
        std::ofstream(dir_ / "r.html", std::ios::binary) << old;
        std::string message;
        try {
            Error err = replaceFile(path(c.target), 0644, c.produce);
            ASSERT_TRUE(err) << c.what;
            message = err.message();
        } catch (const std::runtime_error&) {
            message = "";
        }
        EXPECT_EQ(message.rfind(c.wantError, 0), 0u) << c.what << ": " << message;
        EXPECT_EQ(read("r.html"), old) << c.what;
        EXPECT_EQ(names(), (std::vector<std::string>{"pasta", "r.html"})) << c.what;
        EXPECT_TRUE(fs::is_empty(dir_ / "pasta")) << c.what;
    }
}

TEST_F(ReplaceFileTest, TheWritableProbeLeavesNothingBehind) {
    EXPECT_TRUE(canCreateFileIn(fromPath(dir_)));
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(canCreateFileIn(path("falta")));
}

}  // namespace
}  // namespace qv
