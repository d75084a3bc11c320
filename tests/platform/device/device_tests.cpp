// Device basics: the language from the locale, key names, the data folder's
// default location and its lock, and the input queue's frame timing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/device/application_data.h"
#include "platform/device/data_folder_lock.h"
#include "platform/device/input_queue.h"
#include "platform/device/keyboard.h"
#include "platform/device/system_language.h"

using namespace platform;

namespace {

using Language = SystemLanguage::Language;

// Drives the device layer from outside: plain calls with chosen inputs for the language, key names
// and folders, and a real Engine for the input queue. What is pushed into an InputQueue waits
// until the next Engine::Step, which delivers it to the static Keyboard state and to the touchpad
// handler. Language, keyboard state, data folder and environment are shared by the whole process,
// so the tests here set what they rely on first. The folder and lock tests work on real
// directories under the system's temporary folder and remove them at the end.
TEST(SystemLanguageTest, FirstSetLocaleVariableDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    // Columns run in order of precedence. The first value that is neither null nor empty settles
    // the language even when it is not Japanese, so "en_US.UTF-8" in front of "ja_JP.UTF-8" gives
    // English. "jam" shows that the leading letters "ja" are enough.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {"", "", "ja", Language::Japanese},  // empty counts as unset
        {"en_US.UTF-8", nullptr, "ja_JP.UTF-8", Language::English},
        {nullptr, "ja_JP", "en_GB", Language::Japanese},
        {"C", "ja_JP", nullptr, Language::English},
        {"fr_FR", nullptr, nullptr, Language::English},
        {"jam", nullptr, nullptr, Language::Japanese},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguage::FromLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    SystemLanguage::Set(Language::Japanese);
    EXPECT_TRUE(SystemLanguage::IsJapanese());
    SystemLanguage::Set(Language::English);
    EXPECT_FALSE(SystemLanguage::IsJapanese());
}

TEST(KeyboardTest, NamesAndOneFrameKeyDown) {
    // Names match in either case ("z", "return"), while "F13" and "AA" show that a valid beginning
    // does not make a key name.
    for (const char* name : {"A", "z", "0", "9", "Space", "return", "F12", "LeftArrow"})
        EXPECT_TRUE(Keyboard::IsKeyName(name)) << name;
    for (const char* name : {"", "AA", "F13", "Hyper", "-"})
        EXPECT_FALSE(Keyboard::IsKeyName(name)) << name;

    InputQueue queue;
    Engine engine;
    engine.AddSystem(queue);
    engine.RegisterScene("main", [](Scene&) {});
    engine.StartScene("main");
    // KeyIndex is dereferenced unchecked, so the name given here has to be a known key.
    queue.PushKey(*Keyboard::KeyIndex("C"));
    EXPECT_FALSE(Keyboard::GetKeyDown("C")) << "only from the next frame";
    engine.Step(0.1);
    EXPECT_TRUE(Keyboard::GetKeyDown("C"));
    EXPECT_TRUE(Keyboard::GetKeyDown("c"));
    EXPECT_FALSE(Keyboard::GetKeyDown("D"));
    // With no new push, this step has to end the key-down state that the step before it began.
    engine.Step(0.1);
    EXPECT_FALSE(Keyboard::GetKeyDown("C")) << "down for one frame";
    engine.RemoveSystem(queue);
}

TEST(InputQueueTest, DeliversInPushOrderOnceAndTracksHeld) {
    // Static so that the handler, a lambda without captures, can reach it. It therefore outlives
    // one run of the test and has to be cleared first.
    static std::vector<std::string> seen;
    seen.clear();
    InputQueue queue;
    queue.SetTouchpadHandler([](Scene&, const InputQueue::Entry& e) {
        // Each record reads frame:kind:value, so a late, repeated or reordered delivery changes
        // the list.
        seen.push_back(std::to_string(Time::FrameCount()) + ":" + std::to_string(static_cast<int>(e.kind)) +
                       ":" + std::to_string(e.value));
    });
    Engine engine;
    engine.AddSystem(queue);
    engine.RegisterScene("main", [](Scene&) {});
    engine.StartScene("main");
    queue.PushDown();
    queue.PushSwipe(InputQueue::Swipe::Left);
    engine.Step(0.1);
    EXPECT_TRUE(queue.IsTouchpadHeld());
    queue.PushUp();
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_FALSE(queue.IsTouchpadHeld());
    // "1:0:0" is the press in frame 1, "1:2:3" the left swipe (kind 2, value 3) in the same frame,
    // and "2:1:0" the release in frame 2. The third step adds no record, which shows that entries
    // are delivered once.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:0:0", "1:2:3", "2:1:0"}));
    engine.RemoveSystem(queue);
}

// Gives an environment variable a value, or removes it when the value is null, until the end of
// the block. The name is kept as a pointer, so it must outlive the object; string literals do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        // The old value is copied before the change, because setenv may invalidate what getenv
        // returned. An empty optional remembers that the variable was not set, which differs from
        // set but empty.
        if (const char* old = getenv(name)) m_Old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_Old ? setenv(m_Name, m_Old->c_str(), 1) : unsetenv(m_Name); }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(ApplicationDataTest, DefaultFolderAndCreation) {
    {
        ScopedEnv home("HOME", "/home/someone");
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(ApplicationData::DefaultFolder(), "/data/xdg/elevator-siege");
    }
    {
        ScopedEnv home("HOME", "/home/someone");
        // A relative XDG_DATA_HOME is passed over, giving the same folder under HOME as when it is
        // unset.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(ApplicationData::DefaultFolder(), "/home/someone/.local/share/elevator-siege");
    }
    {
        ScopedEnv home("HOME", "/home/someone");
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(ApplicationData::DefaultFolder(), "/home/someone/.local/share/elevator-siege");
    }

    // The process ID in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto root = std::filesystem::temp_directory_path() / ("es_appdata_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    // Neither "a" nor its parent exists yet, so SetFolder has to create the whole chain.
    ApplicationData::SetFolder(root / "a" / "b");
    EXPECT_EQ(ApplicationData::Folder(), root / "a" / "b");
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    // A file where the folder should be is reported, not thrown.
    std::filesystem::create_directories(root);
    {
        std::FILE* f = std::fopen((root / "file").c_str(), "w");
        std::fclose(f);
    }
    // Create returns its error as text, and an empty result would mean success.
    EXPECT_FALSE(ApplicationData::Create(root / "file").empty());
    std::filesystem::remove_all(root);
}

// The lock is held per open file, so a second taker in the same process is
// refused just as another process is; the lock file keeps the holder's ID.
TEST(DataFolderLockTest, OneHolderAtATimeNamedInTheRefusal) {
    // mkdtemp writes the chosen name over the X's, so the string must be writable and the path is
    // taken from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "es-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    std::string error;
    {
        // The lock lives as long as this pointer, so the end of the block is what releases it.
        const auto first = DataFolderLock::Acquire(folder, error);
        ASSERT_NE(first, nullptr) << error;
        std::ifstream note(folder / DataFolderLock::c_FileName);
        long pid = 0;
        note >> pid;
        EXPECT_EQ(pid, ::getpid());

        EXPECT_EQ(DataFolderLock::Acquire(folder, error), nullptr);
        // The ID in the message is the holder's, which here is this process itself.
        EXPECT_EQ(error, "the data folder " + folder.string() + " is in use by another process (pid " +
                             std::to_string(::getpid()) + ")");
    }
    // Released with its holder.
    EXPECT_NE(DataFolderLock::Acquire(folder, error), nullptr) << error;
    // A lock file that is not a file is refused, not waited on.
    std::filesystem::remove(folder / DataFolderLock::c_FileName);
    // Opening one end of a FIFO can block until the other end is opened, so an Acquire that simply
    // opened the path could hang here.
    ASSERT_EQ(::mkfifo((folder / DataFolderLock::c_FileName).c_str(), 0600), 0);
    EXPECT_EQ(DataFolderLock::Acquire(folder, error), nullptr);
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

}  // namespace
