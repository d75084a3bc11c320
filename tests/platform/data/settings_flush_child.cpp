// Test helper: opens the stored settings in the folder given as the only
// argument and flushes them over and over, each time with "Counter" one higher
// and every "KeyN" member equal to it, until it is killed. The first flush
// is announced with one byte on standard output.
#include <unistd.h>

#include <string>

#include "platform/core/log.h"
#include "platform/data/stored_settings.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    platform::Log::SetEchoToStderr(false);
    auto& settings = platform::StoredSettings::Get();
    settings.Open(argv[1]);
    if (!settings.CanWrite()) return 3;
    constexpr int c_Keys = 64;  // a file of some kilobytes, so writing it is not a single step
    std::string keys[c_Keys];
    for (int k = 0; k < c_Keys; ++k)
        keys[k] = "Key" + std::to_string(k);
    bool announced = false;
    for (int counter = settings.GetInt("Counter", 0) + 1;; ++counter) {
        settings.SetInt("Counter", counter);
        for (const std::string& key : keys)
            settings.SetInt(key, counter);
        if (!settings.Flush()) return 4;
        if (!announced) {
            announced = ::write(STDOUT_FILENO, "!", 1) == 1;
        }
    }
}
