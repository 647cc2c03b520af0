/*
 * Runs the file-writing helpers against a real folder that is made before each test and deleted
 * after it. The producer callbacks run in the middle of a write, so the tests use them to look at
 * the folder halfway, to fail or throw on purpose, and to line up competing threads. Each test
 * then checks two things: what the helper returned, and through names() what is on disk, because a
 * leftover working file counts as a failure even when the result is right.
 */
#include "base/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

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
        // The random number keeps test processes running at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("quorvex-file-" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed deletion instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return fromPath(dir_ / name); }

    // A failed read comes back as its message in angle brackets, so a comparison shows the reason
    // and never dereferences a failed Result.
    std::string read(const std::string& name) const {
        auto data = readFile(path(name));
        return data.ok() ? *data : "<" + data.error().message() + ">";
    }

    // Top level only, folders included. Sorted because directory_iterator promises no order and
    // the tests compare whole lists.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(fromPath(e.path().filename()));
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
};

// Stops at the first failed write and hands that error on; an unset Error means every part was
// written.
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
        // The empty part in the middle must neither end the write nor count as a failure.
        return writeParts(w, {"<html>", "", "novo", "</html>"});
    });
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(read("r.html"), "<html>novo</html>");
    EXPECT_EQ(names(), std::vector<std::string>{"r.html"});
    // Two names existed during the write: the old file and the working file. A dot sorts before
    // 'r', so the working file is during[0], its fixed prefix followed by ten more characters.
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(startsWith(during[0], ".quorvex-gravando-")) << during[0];
    EXPECT_EQ(during[0].size(), std::string(".quorvex-gravando-").size() + 10);

    ASSERT_FALSE(replaceFile(path("novo.json"), 0644, [](Writer& w) { return w.write("{}"); }));
    EXPECT_EQ(read("novo.json"), "{}");
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(path("novo.json").c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The process mask still applies to the requested mode: under 022 the file gets 0644, under
    // 077 it gets 0600.
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
#endif
}

TEST_F(ReplaceFileTest, AFailureLeavesTheOldFileAndNothingElse) {
    // The explicit length carries the text past its zero byte, where a plain C string would end,
    // so the later comparison covers the bytes behind it too.
    const std::string old = std::string("relatório antigo\0com zero", 25);
    struct Case {
        const char* what;
        std::string target;  // relative to the test folder
        std::function<Error(Writer&)> produce;
        // An empty text matches any message. The throwing case uses it, as what counts there is
        // the state of the folder afterwards.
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
        // Built again for each case, so that damage or leftovers from one cannot hide or cause a
        // failure in the next.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "pasta");
        std::ofstream(dir_ / "r.html", std::ios::binary) << old;
        std::string message;
        try {
            Error err = replaceFile(path(c.target), 0644, c.produce);
            ASSERT_TRUE(err) << c.what;
            message = err.message();
        } catch (const std::runtime_error&) {
            // The exception may pass through replaceFile to the caller; the checks below then hold
            // for it as they do for a returned error.
            message = "";
        }
        // rfind from position 0 is a "starts with" test. The cases ending in ": " leave open the
        // reason that follows.
        EXPECT_EQ(message.rfind(c.wantError, 0), 0u) << c.what << ": " << message;
        EXPECT_EQ(read("r.html"), old) << c.what;
        EXPECT_EQ(names(), (std::vector<std::string>{"pasta", "r.html"})) << c.what;
        EXPECT_TRUE(fs::is_empty(dir_ / "pasta")) << c.what;
    }
}

TEST_F(ReplaceFileTest, ANewFileTakesTheFirstFreeNameAndReplacesNothing) {
    std::ofstream(dir_ / "r.html", std::ios::binary) << "do dono";
    fs::create_directories(dir_ / "r-2.html");  // a folder holds a name too
    const std::vector<std::string> candidates{path("r.html"), path("r-2.html"), path("r-3.html")};
    auto taken = writeNewFile(candidates, 0644, [](Writer& w) { return w.write("do comprador"); });
    ASSERT_TRUE(taken.ok()) << taken.error().message();
    // The result is an index into candidates: 0 is held by a file and 1 by a folder, so the third
    // name is taken.
    EXPECT_EQ(*taken, 2u);
    EXPECT_EQ(read("r-3.html"), "do comprador");
    EXPECT_EQ(read("r.html"), "do dono");

    struct Case { const char* what; std::function<Error(Writer&)> produce; std::string wantError; };
    // r-3.html was written above, so all three names are now in use. The message names the first
    // and counts the other two.
    const Case failures[] = {
        {"every name taken", [](Writer& w) { return w.write("x"); },
         "gravar " + path("r.html") + ": este nome e os 2 seguintes já estão em uso"},
        {"the producer fails", [](Writer&) { return Error("renderizar: falhou"); }, "renderizar: falhou"},
    };
    // The names are taken in both cases, yet a failing producer's own error comes out, not the one
    // about names in use.
    for (const Case& c : failures) {
        auto failed = writeNewFile(candidates, 0644, c.produce);
        ASSERT_FALSE(failed.ok()) << c.what;
        EXPECT_EQ(failed.error().message(), c.wantError) << c.what;
        EXPECT_EQ(names(), (std::vector<std::string>{"r-2.html", "r-3.html", "r.html"})) << c.what;
    }
    // A missing folder is a failure to create, not a name in use, and must be told apart from it.
    auto missing = writeNewFile({path("falta/r.html")}, 0644, [](Writer& w) { return w.write("x"); });
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message().rfind("criar " + path("falta/r.html") + ": ", 0), 0u);
}

TEST_F(ReplaceFileTest, WritersRacingForTheSameNamesKeepEveryFile) {
    constexpr int kWriters = 8;
    std::vector<std::string> candidates;
    for (int i = 0; i < kWriters; ++i) candidates.push_back(path("r-" + std::to_string(i) + ".html"));
    std::atomic<int> ready{0};
    // Starting values only. Each thread assigns its own element, so the vector needs no lock, and
    // it is read after the joins.
    std::vector<Result<size_t>> taken(kWriters, Result<size_t>(size_t{0}));
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
        writers.emplace_back([&, i] {
            // The wait makes the writers compete for names together. It ends only when all eight
            // producers have run, so a writeNewFile that returned before calling its producer, or
            // ran producers one at a time, would hang the test.
            taken[i] = writeNewFile(candidates, 0644, [&](Writer& w) {
                // Every writer has its file ready before any of them moves it.
                ready.fetch_add(1);
                while (ready.load() < kWriters) std::this_thread::yield();
                return w.write(std::to_string(i));
            });
        });
    for (std::thread& t : writers) t.join();
    std::set<size_t> distinct;
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_TRUE(taken[i].ok()) << taken[i].error().message();
        distinct.insert(*taken[i]);
        // Which writer gets which name is left to chance; the file under the name it was told must
        // hold its own number.
        EXPECT_EQ(read("r-" + std::to_string(*taken[i]) + ".html"), std::to_string(i));
    }
    // Eight writers and eight names: a name given out twice would mean that one file had replaced
    // another.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kWriters));
    EXPECT_EQ(names().size(), static_cast<size_t>(kWriters)) << "nothing else left";
}

TEST_F(ReplaceFileTest, TheProbeFindsWhatTheWriteWouldMeetAndLeavesNothing) {
    fs::create_directories(dir_ / "pasta");
    std::ofstream(dir_ / "r.html", std::ios::binary) << "x";
    // An unset error means the write may go ahead, both for a name not yet there and for an
    // existing file.
    EXPECT_FALSE(checkReplaceable(path("novo.html")));
    EXPECT_FALSE(checkReplaceable(path("r.html")));
    struct Case { std::string target, want; };
    const Case cases[] = {
        {path("pasta"), path("pasta") + " é uma pasta; indique um arquivo dentro dela"},
        {path("falta/r.html"), "a pasta " + path("falta") + " não existe"},
        {path("r.html/x.html"), path("r.html") + " não é uma pasta"},
    };
    for (const Case& c : cases) {
        Error err = checkReplaceable(c.target);
        EXPECT_EQ(err.message(), c.want) << c.target;
    }
    // The probe must not create the missing folder or leave a trial file, in the folder itself or
    // in pasta.
    EXPECT_EQ(names(), (std::vector<std::string>{"pasta", "r.html"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "pasta"));
}

TEST_F(ReplaceFileTest, TheWritableProbeLeavesNothingBehind) {
    EXPECT_TRUE(canCreateFileIn(fromPath(dir_)));
    // Checked straight after the successful probe, when a trial file would still be there.
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(canCreateFileIn(path("falta")));
}

}  // namespace
}  // namespace qv
