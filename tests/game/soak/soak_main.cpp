// The soak: the built-in player plays run after run in one process, the way
// `elevator-siege --headless --autoplay` does, and the process reports its
// memory as it goes, then stops cleanly after the last run.
//
//   elevator-siege-soak [--runs N] [game options...]
//
// A run ends when the main scene is loaded again, so the count is of reloads
// of the main scene. Every tenth run (and the last) prints the resident size
// and its peak (VmRSS and VmHWM from /proc/self/status). After the last run
// the driver raises SIGTERM at itself, which the runner treats as a clean stop:
// the settings are flushed, the scenes unloaded and the process exits 0, so a
// leak check at exit sees the whole game torn down. Without --data-dir the
// player plays in a fresh temporary folder, removed at the end.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "game/scenes/game_setup.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace {

struct Memory {
    long rssKb = -1;
    long peakKb = -1;
};

long FieldKb(const std::string& line, std::string_view key) {
    if (line.compare(0, key.size(), key) != 0) return -1;
    std::size_t at = key.size();
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    long value = -1;
    std::from_chars(line.data() + at, line.data() + line.size(), value);
    return value;
}

Memory ReadMemory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (long v = FieldKb(line, "VmRSS:"); v >= 0) m.rssKb = v;
        if (long v = FieldKb(line, "VmHWM:"); v >= 0) m.peakKb = v;
    }
    return m;
}

class RunCounter {
public:
    explicit RunCounter(int runs) : m_Runs(runs) {}

    void OnSceneActivated(platform::Scene& scene) {
        if (scene.Name() != "main") return;
        // The first load starts run 1; every later one ends the run before it.
        if (m_Loads++ == 0 || m_Done) return;
        const int finished = m_Loads - 1;
        if (finished % 10 == 0 || finished == m_Runs) {
            const Memory m = ReadMemory();
            std::fprintf(stderr, "soak: after run %d: VmRSS %ld kB, VmHWM %ld kB\n", finished, m.rssKb,
                         m.peakKb);
            if (finished == 10) m_At10 = m;
            m_AtEnd = m;
        }
        if (finished >= m_Runs) {
            m_Done = true;
            std::raise(SIGTERM);
        }
    }

    bool Done() const { return m_Done; }
    int Finished() const { return m_Loads > 0 ? m_Loads - 1 : 0; }
    Memory At10() const { return m_At10; }
    Memory AtEnd() const { return m_AtEnd; }

private:
    int m_Runs;
    int m_Loads = 0;
    bool m_Done = false;
    Memory m_At10;
    Memory m_AtEnd;
};

RunCounter* g_Counter = nullptr;

void SetUpGame(platform::Engine& engine) {
    RegisterGame(engine);
    engine.SceneActivated.Subscribe<&RunCounter::OnSceneActivated>(g_Counter);
}

int Usage(const char* message) {
    std::fprintf(stderr, "elevator-siege-soak: %s\nusage: elevator-siege-soak [--runs N] [game options...]\n",
                 message);
    return platform::App::c_ExitBadStart;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200;
    bool hasDataDir = false;
    std::vector<std::string> args{argv[0], "--headless", "--autoplay"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs") {
            if (i + 1 >= argc) return Usage("--runs needs a number");
            const std::string_view text = argv[++i];
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), runs);
            if (ec != std::errc() || end != text.data() + text.size() || runs < 1)
                return Usage("--runs needs a whole number of at least 1");
            continue;
        }
        if (arg == "--data-dir" || arg.starts_with("--data-dir=")) hasDataDir = true;
        args.emplace_back(arg);
    }

    std::filesystem::path tempData;
    if (!hasDataDir) {
        std::string pattern = (std::filesystem::temp_directory_path() / "es-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return Usage("cannot make a temporary data folder");
        tempData = pattern;
        args.emplace_back("--data-dir");
        args.emplace_back(tempData.string());
    }

    std::vector<char*> argvOut;
    for (std::string& a : args)
        argvOut.push_back(a.data());
    argvOut.push_back(nullptr);

    RunCounter counter(runs);
    g_Counter = &counter;
    const int code = platform::App::Main(static_cast<int>(args.size()), argvOut.data(), &SetUpGame);
    g_Counter = nullptr;

    if (!tempData.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempData, ignored);
    }
    if (code != platform::App::c_ExitClean) return code;
    if (!counter.Done()) {
        std::fprintf(stderr, "soak: stopped after %d of %d runs\n", counter.Finished(), runs);
        return 1;
    }
    const Memory at10 = counter.At10();
    const Memory end = counter.AtEnd();
    std::fprintf(stderr, "soak: %d runs; peak resident %ld kB at run 10, %ld kB at run %d\n", runs,
                 at10.peakKb, end.peakKb, runs);
    return 0;
}
