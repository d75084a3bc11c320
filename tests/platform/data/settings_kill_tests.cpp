// Kills a process that flushes the stored settings in a loop, at random
// moments, and checks after every kill that the file is whole: one JSON
// object whose members all carry the same counter value, never lower than the
// value seen after the kill before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "data_test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The counter of a whole settings file; fails the test when it is not whole.
int WholeCounter(const fs::path& file) {
    const std::string text = test::ReadText(file);
    const auto document = nlohmann::json::parse(text, nullptr, false);
    EXPECT_TRUE(document.is_object()) << file << " is not a whole object:\n" << text;
    if (!document.is_object()) return -1;
    const int counter = document.value("Counter", -1);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(document.value("Key" + std::to_string(k), -1), counter) << file << " mixes two flushes";
    return counter;
}

TEST(StoredSettingsKillTest, FileStaysWholeWhenTheWriterIsKilledAtAnyMoment) {
    test::ScratchFolder folder;
    const fs::path file = folder.Path() / "settings.json";
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int last = 0;
    const auto start = std::chrono::steady_clock::now();

    constexpr int c_Rounds = 200;
    for (int round = 0; round < c_Rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(ES_SETTINGS_FLUSH_CHILD, ES_SETTINGS_FLUSH_CHILD, folder.Path().c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char ready = 0;
        const bool started = ::read(fds[0], &ready, 1) == 1;
        ::close(fds[0]);
        // Most kills land inside a flush; a few right after the first one.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(started) << "round " << round << ": the writer ended before its first flush, status "
                             << status;
        ASSERT_TRUE(WIFSIGNALED(status))
            << "round " << round << ": the writer stopped by itself, status " << status;

        const int counter = WholeCounter(file);
        ASSERT_GE(counter, last) << "round " << round << ": the file went back";
        last = counter;
        if (fs::exists(folder.Path() / "settings.json.bak"))
            WholeCounter(folder.Path() / "settings.json.bak");
        if (HasFailure()) return;
    }
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
    // Every round flushed at least once.
    EXPECT_GE(last, c_Rounds);
    RecordProperty("flushes", last);
    RecordProperty("milliseconds", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::steady_clock::now() - start)
                                                        .count()));
}

}  // namespace
}  // namespace platform
