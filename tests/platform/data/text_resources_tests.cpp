#include "platform/data/text_resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "data_test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test::WriteText;

class TextResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Previous = TextResources::Root();
        const fs::path root = m_Assets.Path();
        WriteText(root / "Level" / "level_01.json", "{\"json\": 1}");
        WriteText(root / "Level" / "level_01.txt", "txt");
        WriteText(root / "Level" / "level_01", "bare");
        WriteText(root / "Text" / "intro.txt", "\xEF\xBB\xBFhello");
        WriteText(root / "Text" / "notes", "bare notes");
        WriteText(root / "Text" / "a..b.json", "dots");
        WriteText(root / "Empty.json", "");
        fs::create_directories(root / "Folder.json");
        TextResources::SetRoot(root);
    }
    void TearDown() override { TextResources::SetRoot(m_Previous); }

    test::ScratchFolder m_Assets;
    fs::path m_Previous;
};

TEST_F(TextResourcesTest, ExtensionsAreTriedInOrder) {
    const fs::path root = m_Assets.Path();
    EXPECT_EQ(TextResources::Resolve("Level/level_01"), root / "Level" / "level_01.json");
    EXPECT_EQ(TextResources::Load("Level/level_01"), "{\"json\": 1}");
    EXPECT_EQ(TextResources::Load("Level/level_01.txt"), "txt");  // a full name is found as it is
    EXPECT_EQ(TextResources::Load("Text/intro"), "hello");        // byte-order mark dropped
    EXPECT_EQ(TextResources::Load("Text/notes"), "bare notes");
    EXPECT_EQ(TextResources::Load("Text/a..b"), "dots");  // dots inside a name are fine
    EXPECT_EQ(TextResources::Load("Empty"), "");
}

TEST_F(TextResourcesTest, MissingResourcesGiveNothing) {
    test::LogCapture log;
    for (const char* path : {"Level/level_02", "Text", "Folder", "Nope/level_01"}) {
        EXPECT_EQ(TextResources::Resolve(path), std::nullopt) << path;
        EXPECT_EQ(TextResources::Load(path), std::nullopt) << path;
    }
    EXPECT_TRUE(log.lines.empty());  // absence is for the caller to judge
}

TEST_F(TextResourcesTest, PathsLeavingTheAssetsFolderAreRefused) {
    // A file next to the assets folder, reachable by climbing out of it.
    WriteText(m_Assets.Path() / ".." / "es-data-outside.json", "secret");
    for (const char* path : {"../es-data-outside", "Level/../../es-data-outside", "..", "Level/..\\..",
                             "/etc/passwd", "\\etc\\passwd", ""}) {
        test::LogCapture log;
        EXPECT_EQ(TextResources::Load(path), std::nullopt) << path;
        EXPECT_EQ(log.lines.size(), 1u) << path;
    }
    fs::remove(m_Assets.Path() / ".." / "es-data-outside.json");
}

TEST_F(TextResourcesTest, LocatePrefersTheEnvironmentThenFallsBackToTheSourceTree) {
    ::setenv("ELEVATOR_SIEGE_ASSETS", m_Assets.Path().c_str(), 1);
    EXPECT_TRUE(TextResources::Locate());
    EXPECT_EQ(TextResources::Root(), m_Assets.Path());

    // A variable naming no folder is passed over.
    ::setenv("ELEVATOR_SIEGE_ASSETS", (m_Assets.Path() / "missing").c_str(), 1);
    const bool found = TextResources::Locate();
    ::unsetenv("ELEVATOR_SIEGE_ASSETS");
    // The test binary has no assets folder next to it or one level up.
    if (fs::is_directory(ES_SOURCE_ASSETS_DIR)) {
        EXPECT_TRUE(found);
        EXPECT_EQ(TextResources::Root(), fs::path(ES_SOURCE_ASSETS_DIR).lexically_normal());
    } else {
        EXPECT_FALSE(found);
    }
}

}  // namespace
}  // namespace platform
