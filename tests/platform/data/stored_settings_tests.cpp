#include "platform/data/stored_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>

#include "data_test_support.h"
#include "platform/data/data_error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::ReadText;
using test::ScratchFolder;
using test::WriteText;

struct RecordingObserver : SettingsObserver {
    std::vector<std::string> events;
    void OnSettingWritten(std::string_view key, int value) override {
        events.push_back(std::string(key) + "=" + std::to_string(value));
    }
    void OnSettingsFlushed() override { events.push_back("flush"); }
};

// Files in `folder` whose names start with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool c_SanitizerBuild = true;
#elif defined(__has_feature)
constexpr bool c_SanitizerBuild = __has_feature(address_sanitizer);
#else
constexpr bool c_SanitizerBuild = false;
#endif

// A folder below `base` whose path is of nearly the system's limit: it leaves
// room for every name a flush uses but not for the longer name a bad file
// would be moved to, so the move fails for any user, root included.
fs::path LongFolder(const fs::path& base) {
    fs::path folder = base;
    const std::size_t target = 4070 - 1;  // folder length; "/settings.json.bak.tmp" still fits in 4095
    while (folder.string().size() < target) {
        const std::size_t room = target - folder.string().size() - 1;
        folder /= std::string(std::min<std::size_t>(room, 200), 'd');
    }
    fs::create_directories(folder);
    return folder;
}

class StoredSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Settings().ResetInMemory(); }
    void TearDown() override { Settings().ResetInMemory(); }

    static StoredSettings& Settings() { return StoredSettings::Get(); }
    fs::path File() const { return m_Folder.Path() / "settings.json"; }
    fs::path Backup() const { return m_Folder.Path() / "settings.json.bak"; }

    ScratchFolder m_Folder;
};

TEST_F(StoredSettingsTest, InMemoryReadsDefaultsAndOwnWritesAndTellsObservers) {
    RecordingObserver observer;
    Settings().AddObserver(&observer);
    Settings().AddObserver(&observer);  // a second add does not double the calls

    EXPECT_EQ(Settings().GetInt("ProgressLevel", 1), 1);
    Settings().SetInt("ProgressLevel", 4);
    Settings().SetInt("ProgressLevel", 5);
    Settings().SetInt("Weapon3Grade", 0);
    EXPECT_EQ(Settings().GetInt("ProgressLevel", 1), 5);
    EXPECT_EQ(Settings().GetInt("Weapon3Grade", 7), 0);  // a stored 0 is not "absent"
    EXPECT_FALSE(Settings().IsOpen());
    EXPECT_FALSE(Settings().Flush());  // nothing to write to, observers are told all the same

    Settings().RemoveObserver(&observer);
    Settings().SetInt("ProgressLevel", 6);
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"ProgressLevel=4", "ProgressLevel=5", "Weapon3Grade=0", "flush"}));
}

TEST_F(StoredSettingsTest, FileFormatIsSortedAndRoundTrips) {
    Settings().Open(m_Folder.Path());
    EXPECT_TRUE(Settings().IsOpen());
    Settings().SetInt("ProgressLevel", 4);
    Settings().SetInt("CurrentLevel", 99);
    Settings().SetInt("Low", INT_MIN);
    Settings().SetInt("High", INT_MAX);
    ASSERT_TRUE(Settings().Flush());

    EXPECT_EQ(ReadText(File()),
              "{\n  \"CurrentLevel\": 99,\n  \"High\": 2147483647,\n  \"Low\": -2147483648,\n"
              "  \"ProgressLevel\": 4\n}\n");
    EXPECT_TRUE(FilesStartingWith(m_Folder.Path(), "settings.json.tmp").empty());

    Settings().ResetInMemory();
    EXPECT_EQ(Settings().GetInt("CurrentLevel", 0), 0);
    Settings().Open(m_Folder.Path());
    EXPECT_EQ(Settings().Values(),
              (std::map<std::string, int, std::less<>>{
                  {"CurrentLevel", 99}, {"High", INT_MAX}, {"Low", INT_MIN}, {"ProgressLevel", 4}}));
}

TEST_F(StoredSettingsTest, ReadsHandWrittenFileAndCreatesMissingFolder) {
    WriteText(File(), R"({"b":2,"a":-1,  "c" : 0})");
    Settings().Open(m_Folder.Path());
    EXPECT_EQ(Settings().GetInt("a", 5), -1);
    EXPECT_EQ(Settings().GetInt("b", 5), 2);
    EXPECT_EQ(Settings().GetInt("c", 5), 0);

    const fs::path fresh = m_Folder.Path() / "new" / "data";
    LogCapture log;
    Settings().Open(fresh);  // a fresh install: no folder, no file, no complaint
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_TRUE(Settings().Values().empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(Settings().Flush());
    EXPECT_TRUE(fs::exists(fresh / "settings.json"));
}

TEST_F(StoredSettingsTest, SecondFlushKeepsThePreviousFileAsBackup) {
    Settings().Open(m_Folder.Path());
    Settings().SetInt("CurrentLevel", 1);
    ASSERT_TRUE(Settings().Flush());
    EXPECT_FALSE(fs::exists(Backup()));  // nothing was there before the first flush
    Settings().SetInt("CurrentLevel", 2);
    ASSERT_TRUE(Settings().Flush());
    Settings().SetInt("CurrentLevel", 3);
    ASSERT_TRUE(Settings().Flush());

    EXPECT_EQ(ReadText(File()), "{\n  \"CurrentLevel\": 3\n}\n");
    EXPECT_EQ(ReadText(Backup()), "{\n  \"CurrentLevel\": 2\n}\n");
    // Only the file and its one backup remain.
    EXPECT_EQ(FilesStartingWith(m_Folder.Path(), "settings"), (std::vector<fs::path>{File(), Backup()}));
}

// Loading and flushing take time in proportion to the number of keys: a
// store of 100,000 keys goes to disk and back in well under a second (a
// flush that looked each key up in the document it built took seconds).
TEST_F(StoredSettingsTest, HundredThousandKeysLoadAndFlushQuickly) {
    constexpr int c_Keys = 100000;
    Settings().Open(m_Folder.Path());
    for (int i = 0; i < c_Keys; ++i)
        Settings().SetInt("Weapon" + std::to_string(i / 20 + 1) + "Grade" + std::to_string(i % 20), i);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Settings().Flush());
    Settings().ResetInMemory();
    EXPECT_EQ(Settings().Open(m_Folder.Path()), "");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(Settings().Values().size(), static_cast<std::size_t>(c_Keys));
    EXPECT_EQ(Settings().GetInt("Weapon5000Grade19", -1), c_Keys - 1);
    RecordProperty("milliseconds", static_cast<int>(seconds * 1000));
    // Far above the tenth of a second it takes here (under a second with the
    // sanitizers), far below the six seconds and more that a cost growing
    // with the square takes.
    EXPECT_LT(seconds, c_SanitizerBuild ? 8.0 : 2.0);
}

struct BadFileCase {
    const char* name;
    const char* text;
};

class StoredSettingsBadFileTest : public StoredSettingsTest,
                                  public ::testing::WithParamInterface<BadFileCase> {};

// A file that cannot be read is moved aside whole, under a name no other file
// has, and the store falls back to the backup (when it is good) or defaults.
TEST_P(StoredSettingsBadFileTest, IsKeptAsideAndBackupOrDefaultsUsed) {
    const std::string bad = GetParam().text;
    LogCapture log;

    // Twice in a row (within the same second, usually): the second file must
    // not land on the first one's name.
    for (int round = 0; round < 2; ++round) {
        WriteText(File(), bad + std::string(round, ' '));
        Settings().Open(m_Folder.Path());
        EXPECT_FALSE(fs::exists(File()));
        EXPECT_TRUE(Settings().CanWrite());
        EXPECT_EQ(Settings().GetInt("CurrentLevel", 99), 99);
    }
    const auto aside = FilesStartingWith(m_Folder.Path(), "settings.json.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents{ReadText(aside[0]), ReadText(aside[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{bad, bad + " "}));
    for (const fs::path& file : aside)
        EXPECT_NE(log.Find({File().string(), file.string()}), "") << "no warning names " << file;

    // With a good backup the values come from it, and the warning names both.
    WriteText(File(), bad);
    WriteText(Backup(), R"({"CurrentLevel": 7})");
    log.lines.clear();
    Settings().Open(m_Folder.Path());
    EXPECT_EQ(Settings().GetInt("CurrentLevel", 99), 7);
    EXPECT_NE(log.Find({File().string(), "starts from the backup " + Backup().string()}), "");
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(FilesStartingWith(m_Folder.Path(), "settings.json.corrupt-").size(), 3u);

    // A bad backup behind a bad file is kept aside as well.
    WriteText(File(), bad);
    WriteText(Backup(), bad);
    Settings().Open(m_Folder.Path());
    EXPECT_EQ(Settings().GetInt("CurrentLevel", 99), 99);
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_EQ(FilesStartingWith(m_Folder.Path(), "settings.json.corrupt-").size(), 4u);
    EXPECT_EQ(FilesStartingWith(m_Folder.Path(), "settings.json.bak.corrupt-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, StoredSettingsBadFileTest,
                         ::testing::Values(BadFileCase{"Corrupt", R"({"CurrentLevel": 3,, })"},
                                           BadFileCase{"Truncated", R"({"CurrentLevel": 3, "Progr)"},
                                           BadFileCase{"Empty", ""}, BadFileCase{"NotAnObject", "[3, 4]"},
                                           BadFileCase{"BareNumber", "3"},
                                           BadFileCase{"NotUtf8", "\xff\xfe{"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Deleting the file resets the game: the backup of an earlier flush beside
// it is not brought back.
TEST_F(StoredSettingsTest, MissingFileStartsFromDefaultsEvenBesideABackup) {
    WriteText(Backup(), R"({"ProgressLevel": 6})");
    LogCapture log;
    EXPECT_EQ(Settings().Open(m_Folder.Path()), "");
    EXPECT_TRUE(Settings().Values().empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(ReadText(Backup()), R"({"ProgressLevel": 6})");
}

// What is not a regular file is never waited on or read: it is moved aside
// like any unreadable file, and the store starts from the backup.
TEST_F(StoredSettingsTest, FifosAndDevicesAreMovedAsideUnread) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        const char* kind;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "a FIFO"},
        {"link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "a device"},
        {"folder", [](const fs::path& f) { fs::create_directories(f); }, "a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(m_Folder.Path()))
            fs::remove_all(entry.path());
        c.make(File());
        WriteText(Backup(), R"({"CurrentLevel": 4})");
        LogCapture log;
        ::alarm(20);  // a read that blocks ends the test here rather than never
        EXPECT_EQ(Settings().Open(m_Folder.Path()), "");
        ::alarm(0);
        EXPECT_EQ(Settings().GetInt("CurrentLevel", 0), 4);
        EXPECT_NE(log.Find({File().string(), c.kind, "moved aside", Backup().string()}), "");
        EXPECT_EQ(FilesStartingWith(m_Folder.Path(), "settings.json.corrupt-").size(), 1u);
        ASSERT_TRUE(Settings().Flush());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
    }
}

TEST_F(StoredSettingsTest, MembersThatAreNotIntegersAreIgnoredAndTheFileKept) {
    const std::string text =
        R"({"CurrentLevel": 3, "Name": "x", "Half": 1.5, "Big": 3000000000, "Small": -2147483649, "List": [1]})";
    WriteText(File(), text);
    LogCapture log;
    Settings().Open(m_Folder.Path());

    EXPECT_EQ(Settings().Values(), (std::map<std::string, int, std::less<>>{{"CurrentLevel", 3}}));
    for (const char* key : {"Name", "Half", "Big", "Small", "List"})
        EXPECT_NE(log.Find({File().string(), std::string("\"") + key + "\""}), "") << key;
    const auto aside = FilesStartingWith(m_Folder.Path(), "settings.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(aside[0]), text);
    EXPECT_TRUE(Settings().Flush());
    EXPECT_EQ(ReadText(File()), "{\n  \"CurrentLevel\": 3\n}\n");
}

TEST(StoredSettingsParseTest, SplitsTheTextIntoKeptAndIgnoredMembersOrNamesTheFile) {
    const auto contents = StoredSettings::ParseFile(
        "settings.json", R"({"A": 1, "B": 2.5, "C": -2147483648, "D": 2147483648})");
    EXPECT_EQ(contents.values, (std::map<std::string, int, std::less<>>{{"A", 1}, {"C", INT_MIN}}));
    EXPECT_EQ(contents.ignored, (std::vector<std::string>{"B", "D"}));

    for (const char* text : {"", "[1]", "{\"A\": 1e400}", "{\"A\": 1"}) {
        try {
            StoredSettings::ParseFile("settings.json", text);
            ADD_FAILURE() << text;
        } catch (const DataError& e) {
            EXPECT_TRUE(std::string_view(e.what()).starts_with("settings.json: ")) << e.what();
        }
    }
}

TEST_F(StoredSettingsTest, FileThatCannotBeMovedAsideIsNeverOverwritten) {
    const fs::path folder = LongFolder(m_Folder.Path());
    const fs::path file = folder / "settings.json";

    // The location itself works: a good file is flushed, with its backup.
    WriteText(file, R"({"CurrentLevel": 1})");
    Settings().Open(folder);
    Settings().SetInt("CurrentLevel", 2);
    ASSERT_TRUE(Settings().Flush());
    ASSERT_TRUE(Settings().Flush());

    const std::string bad = R"({"CurrentLevel": 3,,})";
    WriteText(file, bad);
    LogCapture log;
    Settings().Open(folder);
    EXPECT_FALSE(Settings().CanWrite());
    EXPECT_EQ(Settings().GetInt("CurrentLevel", 0), 2);  // from the backup
    EXPECT_NE(log.Find({file.string(), "cannot be moved aside"}), "");

    RecordingObserver observer;
    Settings().AddObserver(&observer);
    Settings().SetInt("CurrentLevel", 4);
    EXPECT_EQ(Settings().GetInt("CurrentLevel", 0), 4);
    const std::size_t warnings = log.lines.size();
    EXPECT_FALSE(Settings().Flush());
    EXPECT_FALSE(Settings().Flush());
    Settings().RemoveObserver(&observer);
    EXPECT_EQ(log.lines.size(), warnings);  // said once, at open
    EXPECT_EQ(observer.events, (std::vector<std::string>{"CurrentLevel=4", "flush", "flush"}));
    EXPECT_EQ(ReadText(file), bad);
}

// A FIFO where the file should be that cannot be moved out of the way stops
// the start: the caller is told, naming the file.
TEST_F(StoredSettingsTest, FifoThatCannotBeMovedAsideIsAnError) {
    const fs::path folder = LongFolder(m_Folder.Path());
    const fs::path file = folder / "settings.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    LogCapture log;
    const std::string error = Settings().Open(folder);
    EXPECT_EQ(error.rfind("Stored settings: " + file.string() +
                              " is a FIFO, not a regular file and cannot be moved aside",
                          0),
              0u)
        << error;
    EXPECT_FALSE(Settings().CanWrite());
    EXPECT_FALSE(Settings().Flush());
    EXPECT_TRUE(fs::is_fifo(file));
}

TEST_F(StoredSettingsTest, UnreadablePathIsTreatedAsBadFile) {
    fs::create_directories(File() / "inside");  // a folder where the file should be
    LogCapture log;
    Settings().Open(m_Folder.Path());
    EXPECT_TRUE(Settings().Values().empty());
    const auto aside = FilesStartingWith(m_Folder.Path(), "settings.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
    Settings().SetInt("CurrentLevel", 5);
    EXPECT_TRUE(Settings().Flush());
}

}  // namespace
}  // namespace platform
