// Output files against the files a run keeps: the same file however it is
// spelled, existing or not.
#include "platform/app/output_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder with one real file, settings.json, and several other
// ways to reach it or its subfolders: two absolute links, a hard link, a relative link to a
// missing file and links to folders. The expected answers in the tests depend on this layout.
class OutputPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in the buffer it is given, so the pattern has to be a writable
        // string, and dir may only be taken from it after the call.
        std::string pattern = (fs::temp_directory_path() / "es-out-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(dir / "sub" / "deep");
        std::ofstream(dir / "settings.json") << "{}";
        fs::create_symlink(dir / "settings.json", dir / "link");
        fs::create_hard_link(dir / "settings.json", dir / "hard");
        // A relative link target counts from the folder of the link, so this one means
        // dir/settings.json.bak wherever the process is working.
        fs::create_symlink("settings.json.bak", dir / "dangling");  // relative, to a file not there yet
        fs::create_symlink(dir / "sub", dir / "sublink");
        fs::create_symlink(dir / "sub" / "deep", dir / "deeplink");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(OutputPathsTest, SameFileHoweverSpelled) {
    struct Case {
        fs::path a, b;
        bool same;
    };
    const Case cases[] = {
        {"settings.json", "settings.json", true},
        {"settings.json", "./settings.json", true},
        {"settings.json", "sub/../settings.json", true},
        // ".." goes up from where the link leads, as the system does: to sub.
        {"settings.json", "deeplink/../settings.json", false},
        {"sub/settings.json", "deeplink/../settings.json", true},
        {"settings.json", "link", true},
        {"settings.json", "hard", true},
        {"settings.json.bak", "dangling", true},  // writing through the link creates the file
        {"settings.json.bak", "./sub/../settings.json.bak", true},
        {"settings.json.bak", "settings.json", false},
        {"sub/trace", "sublink/trace", true},
        {"sub/trace", "trace", false},
    };
    for (const Case& c : cases) {
        // Relative spellings resolve against the working folder, as the
        // command line's do.
        const fs::path previous = fs::current_path();
        // The working folder belongs to the whole process. EXPECT does not leave the loop body on
        // a mismatch, so the old folder is put back even after a failed case.
        fs::current_path(dir);
        EXPECT_EQ(OutputPaths::SameFile(c.a, c.b), c.same) << c.a << " vs " << c.b;
        // The same question with the arguments swapped and one of them absolute, so the answer may
        // depend neither on the order nor on how the path starts. Joining with dir does not
        // resolve any "..", so those still reach SameFile.
        EXPECT_EQ(OutputPaths::SameFile(dir / c.b, c.a), c.same) << c.a << " vs " << dir / c.b;
        fs::current_path(previous);
    }
}

TEST_F(OutputPathsTest, CheckNamesTheFlagAndTheFileItWouldOverwrite) {
    const std::vector<OutputPaths::Named> kept = {
        {"the script", dir / "play.es"},
        {"the stored settings", dir / "settings.json"},
        {"the backup of the stored settings", dir / "settings.json.bak"}};
    struct Case {
        std::vector<OutputPaths::Named> outputs;
        std::string error;
    };
    const Case cases[] = {
        {{{"--trace", dir / "trace.jsonl"}}, ""},
        {{{"--trace", "-"}}, ""},
        {{{"--trace", dir / "play.es"}}, "--trace " + (dir / "play.es").string() + " is the script"},
        {{{"--trace", dir / "link"}}, "--trace " + (dir / "link").string() + " is the stored settings ("},
        {{{"--trace", dir / "dangling"}}, "is the backup of the stored settings"},
        {{{"--trace", "-"}, {"--record", "-"}},
         "--record - is standard output, which --trace writes already"},
        {{{"--trace", dir / "out"}, {"--record", dir / "sub/../out"}}, "is the file of --trace as well"},
    };
    for (const Case& c : cases) {
        const std::string error = OutputPaths::Check(c.outputs, kept);
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

}  // namespace
