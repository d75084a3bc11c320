#include "platform/app/app.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_system.h"
#include "platform/app/autoplayer.h"
#include "platform/app/command_line.h"
#include "platform/app/desktop_front_end.h"
#include "platform/app/engine_trace.h"
#include "platform/app/front_end.h"
#include "platform/app/gaze_look.h"
#include "platform/app/headless_front_end.h"
#include "platform/app/output_paths.h"
#include "platform/app/play_controls.h"
#include "platform/app/recorder.h"
#include "platform/app/script.h"
#include "platform/app/script_runner.h"
#include "platform/app/startup_checks.h"
#include "platform/app/trace.h"
#include "platform/app/xr_front_end.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/wav_file_writer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/data_error.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"
#include "platform/desktop/timing_histogram.h"
#include "platform/device/application_data.h"
#include "platform/device/data_folder_lock.h"
#include "platform/device/input_queue.h"
#include "platform/device/tracked_devices.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/physics/physics_system.h"

#ifndef ES_VERSION
#define ES_VERSION "unknown"
#endif

namespace platform {
namespace {

constexpr std::string_view c_Program = "elevator-siege";

// Taken while the program loads, before main: the start of the time to the first frame.
const std::chrono::steady_clock::time_point g_Started = std::chrono::steady_clock::now();

volatile std::sig_atomic_t g_StopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    g_StopSignal = signal;
}

// A closed terminal (SIGHUP) ends the run as SIGINT and SIGTERM do.
void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// A reader of the trace that goes away (`--trace - | head -1`) must not kill
// the game: the write fails with EPIPE instead, and the run ends cleanly.
void IgnoreBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

// A standard stream the game was started without keeps its number taken, so
// that no file the game opens later (the lock, the trace) lands on it and
// receives what is meant for that stream. It is taken by /dev/null opened the
// other way round, so that the stream still fails as a closed one does: a
// trace to a closed standard output cannot be written, and says so.
void HoldClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// The files this command line writes. Each is checked against the files the
// run must not lose before anything is opened.
std::vector<OutputPaths::Named> OutputFiles(const RunOptions& options) {
    std::vector<OutputPaths::Named> outputs;
    if (options.trace) outputs.push_back({"--trace", *options.trace});
    if (options.record) outputs.push_back({"--record", *options.record});
    if (options.stats) outputs.push_back({"--stats", *options.stats});
    if (options.audioOut) outputs.push_back({"--audio-out", *options.audioOut});
    return outputs;
}

std::vector<OutputPaths::Named> KeptFiles(const RunOptions& options,
                                          const std::filesystem::path& dataFolder) {
    std::vector<OutputPaths::Named> kept;
    if (options.script) kept.push_back({"the script", *options.script});
    kept.push_back({"the stored settings", StoredSettings::FileIn(dataFolder)});
    kept.push_back({"the backup of the stored settings", StoredSettings::BackupIn(dataFolder)});
    return kept;
}

void PrintError(std::string_view message) {
    fmt::print(stderr, "{}: {}\n", c_Program, message);
}

// The trace output file, closed at the end of the run (standard output is
// only flushed).
class TraceOutput {
public:
    ~TraceOutput() { Close(); }
    bool Open(const std::string& target, std::string& error) {
        if (target == "-") {
            m_File = stdout;
        } else {
            m_File = std::fopen(target.c_str(), "w");
            if (!m_File) {
                error = fmt::format("cannot write the trace {}: {}", target, std::strerror(errno));
                return false;
            }
            m_Owned = true;
        }
        m_Buffer.resize(1 << 16);
        std::setvbuf(m_File, m_Buffer.data(), _IOFBF, m_Buffer.size());
        Trace::SetOutput(m_File);
        return true;
    }
    void Close() {
        if (!m_File) return;
        Trace::SetOutput(nullptr);
        std::fflush(m_File);
        if (m_Owned) std::fclose(m_File);
        m_File = nullptr;
    }

private:
    std::FILE* m_File = nullptr;
    bool m_Owned = false;
    std::vector<char> m_Buffer;
};

// The measurements of --stats, written at the end of the run.
void WriteStats(const std::string& path, const FrontEnd& frontEnd, std::uint64_t frames,
                const TimingHistogram& recording) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        Log::Error(fmt::format("cannot write the measurements {}: {}", path, std::strerror(errno)));
        return;
    }
    fmt::print(file,
               R"({{"frames":{},"recordFrameUs":{},"frontEnd":{}}})"
               "\n",
               frames, recording.Json(1e-6), frontEnd.StatsJson());
    std::fclose(file);
}

int Run(const RunOptions& options, const App::GameSetup& setupGame) {
    IgnoreBrokenPipes();
    // Read before anything else is opened: a closed standard input must fail
    // as such, not read whatever file took its place.
    std::optional<std::string> scriptText;
    if (options.script) {
        try {
            scriptText = Script::ReadText(*options.script);
        } catch (const DataError& e) {
            PrintError(fmt::format("{} (--script)", e.what()));
            return App::c_ExitBadStart;
        }
    }
    HoldClosedStandardStreams();

    SystemLanguage::Set(options.language ? *options.language : SystemLanguage::FromEnvironment());
    if (options.seed) Random::Seed(*options.seed);
    // Information lines (a loaded script's text, a push strength) are for the
    // trace; a person at the terminal sees warnings and errors.
    Log::SetStderrLevel(LogLevel::Warning);

    if (!TextResources::Locate()) {
        PrintError(
            "cannot find the assets folder (looked next to the executable, one level up and in the source "
            "tree; set ELEVATOR_SIEGE_ASSETS to name it)");
        return App::c_ExitBadStart;
    }

    if (options.dataDir) ApplicationData::SetFolder(*options.dataDir);
    const std::filesystem::path dataFolder =
        options.dataDir ? std::filesystem::path(*options.dataDir) : ApplicationData::DefaultFolder();
    if (std::string error = ApplicationData::Create(dataFolder); !error.empty()) {
        PrintError(error + (options.dataDir ? " (--data-dir)" : ""));
        return App::c_ExitBadStart;
    }

    if (const std::string error = OutputPaths::Check(OutputFiles(options), KeptFiles(options, dataFolder));
        !error.empty()) {
        PrintError(error);
        return App::c_ExitBadStart;
    }
    std::string lockError;
    const std::unique_ptr<DataFolderLock> lock = DataFolderLock::Acquire(dataFolder, lockError);
    if (!lock) {
        PrintError(lockError + (options.dataDir ? " (--data-dir)" : ""));
        return App::c_ExitBadStart;
    }
    // From here on a stop request ends the run cleanly, also one that comes
    // while the rest of the start (the graphics device, the scenes) is under
    // way: the loop sees it before its first frame.
    InstallStopSignals();

    TraceOutput traceOutput;
    if (options.trace) {
        std::string error;
        if (!traceOutput.Open(*options.trace, error)) {
            PrintError(error + " (--trace)");
            return App::c_ExitBadStart;
        }
    }

    Recorder recorder;
    if (options.record) {
        std::string error;
        if (!recorder.Open(*options.record, error)) {
            PrintError(error + " (--record)");
            return App::c_ExitBadStart;
        }
    }
    if (options.stats) {
        // Found unwritable now rather than after the whole run.
        std::FILE* probe = std::fopen(options.stats->c_str(), "w");
        if (!probe) {
            PrintError(fmt::format("cannot write the measurements {}: {} (--stats)", *options.stats,
                                   std::strerror(errno)));
            return App::c_ExitBadStart;
        }
        std::fclose(probe);
    }
    WavFileWriter audioFile;
    if (options.audioOut) {
        std::string error;
        if (!audioFile.Open(*options.audioOut, AudioClip::c_DefaultSampleRate, error)) {
            PrintError(error + " (--audio-out)");
            return App::c_ExitBadStart;
        }
    }

    // Made before the engine, so that a window and its context outlive every scene.
    std::unique_ptr<FrontEnd> frontEnd;
    const WindowOptions window{options.windowWidth, options.windowHeight, options.fullscreen, options.mute};
    if (options.xr) {
        frontEnd = std::make_unique<XrFrontEnd>(XrFrontEnd::Options{window, !options.headless});
    } else if (options.headless) {
        frontEnd = std::make_unique<HeadlessFrontEnd>(options.dt);
    } else {
        frontEnd = std::make_unique<DesktopFrontEnd>(window);
    }
    PlayControls controls;
    if (recorder.IsOpen()) controls.SetRecorder(&recorder);

    InputQueue input;
    GazeInput::Attach(input);
    // Recording starts before anything is traced, so a script can wait for
    // the first scene and for warnings of the start-up.
    if (options.script) Trace::SetRecording(true);

    // Input phase order: the scripted aim, the tracked poses, the gaze ray, then
    // the touchpad, so that a press acts on this frame's gaze target.
    TrackedDevices::Reset();
    GazeLook::Get().Release();
    TrackingSystem tracking;
    GazeSystem gaze;
    PhysicsSystem physics;
    AnimationSystem animation;
    AudioSystem audio;
    Engine engine;
    engine.AddSystem(GazeLook::Get());
    engine.AddSystem(tracking);
    engine.AddSystem(gaze);
    engine.AddSystem(input);
    engine.AddSystem(physics);
    engine.AddSystem(animation);
    engine.AddSystem(audio);
    EngineTrace engineTrace(engine);
    // The window (or the off-screen context) before the game's set-up, so
    // that scenes and startup checks find the renderer ready.
    {
        std::string error;
        if (!frontEnd->Open(FrontEnd::Context{engine, input, audio, controls, g_Started}, error)) {
            PrintError(error);
            return App::c_ExitBadStart;
        }
    }

    // The file hears what the device hears; a front end without a device
    // (headless) leaves the rendering to this output, which only the file hears.
    AudioOutput fileOnlyOutput(AudioClip::c_DefaultSampleRate);
    AudioOutput* audioFileOutput = nullptr;
    if (audioFile.IsOpen()) {
        if (!audio.Output()) audio.SetOutput(&fileOnlyOutput);
        audioFileOutput = audio.Output();
        audioFileOutput->AddSink(audioFile);
    }

    try {
        if (setupGame) setupGame(engine);
    } catch (const std::exception& e) {
        PrintError(fmt::format("the game could not be set up: {}", e.what()));
        return App::c_ExitBadStart;
    }

    if (const std::vector<std::string> errors = StartupChecks::RunAll(); !errors.empty()) {
        for (const std::string& error : errors)
            PrintError(error);
        PrintError("the game cannot start with this data");
        return App::c_ExitBadStart;
    }

    // Read after the game's set-up, which may add script commands.
    std::optional<Script> script;
    std::optional<ScriptRunner> runner;
    if (scriptText) {
        try {
            script = Script::Parse(*scriptText, Script::DisplayName(*options.script));
        } catch (const DataError& e) {
            PrintError(e.what());
            return App::c_ExitBadStart;
        }
        runner.emplace(*script, input);
        runner->SetControls(&controls);
    }

    if (const std::string error = StoredSettings::Get().Open(dataFolder); !error.empty()) {
        PrintError(error);
        return App::c_ExitBadStart;
    }
    recorder.WriteHeader(ES_VERSION, Random::CurrentSeed(), SystemLanguage::Current(),
                         StoredSettings::Get().Values());

    if (options.autoplay) {
        if (!Autoplayer::IsRegistered()) {
            PrintError("--autoplay needs the built-in player, which the game's scenes do not provide yet");
            return App::c_ExitBadStart;
        }
        Autoplayer::Start(engine, input);
    }

    const char* firstScene = engine.HasScene("title") ? "title" : "main";
    if (!engine.HasScene(firstScene)) {
        PrintError("the game registered neither a \"title\" nor a \"main\" scene");
        return App::c_ExitBadStart;
    }
    try {
        engine.StartScene(firstScene);
    } catch (const DataError& e) {
        PrintError(e.what());
        return App::c_ExitBadStart;
    }
    Trace::FlushOutput();

    std::string reason;
    TimingHistogram recordCost;
    bool frameOwed = false;  // the script asked for a frame that has not run yet
    while (reason.empty()) {
        if (Trace::OutputError() != 0) {
            reason = "trace";
            break;
        }
        if (audioFile.Failed()) {
            reason = "audio-out";
            break;
        }
        if (g_StopSignal) {
            reason = "signal";
            break;
        }
        if (!frontEnd->Poll(reason)) break;
        const bool waitingPaused = controls.IsPaused() && frontEnd->WaitsWhilePaused();
        if (runner && !frameOwed && !waitingPaused) {
            switch (runner->Advance()) {
                case ScriptRunner::State::NeedsFrame:
                    frameOwed = true;
                    break;
                case ScriptRunner::State::Finished:
                    reason = "script";
                    continue;
                case ScriptRunner::State::Quit:
                    reason = "quit";
                    continue;
                case ScriptRunner::State::Failed:
                    PrintError(runner->Failure());
                    Trace::FlushOutput();
                    return App::c_ExitScriptFailed;
            }
        }
        if (controls.IsPaused()) {
            if (!frontEnd->WaitsWhilePaused()) {
                PrintError(fmt::format(
                    "{}: play is paused (key {}); no frame runs until the key is pressed again",
                    runner ? runner->Position() : std::string("the run"), PlayControls::c_PauseKey));
                Trace::FlushOutput();
                return App::c_ExitScriptFailed;
            }
            frontEnd->ShowPaused();
            Trace::FlushOutput();
            continue;
        }
        if (options.frames && Time::FrameCount() >= *options.frames) {
            reason = "frames";
            break;
        }
        const std::optional<double> scripted = runner ? runner->FrameTime() : std::nullopt;
        const double dt = frontEnd->FrameTime(scripted ? &*scripted : nullptr);
        if (recorder.IsOpen()) {
            const auto before = std::chrono::steady_clock::now();
            recorder.BeginFrame(dt, input);
            recordCost.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        }
        engine.Step(dt);
        frameOwed = false;
        frontEnd->Present();
    }

    frontEnd->Close();
    if (audioFileOutput) {
        audioFileOutput->RemoveSink(audioFile);
        if (audio.Output() == &fileOnlyOutput) audio.SetOutput(nullptr);
    }
    const bool audioFileWhole = !audioFile.IsOpen() || audioFile.Close();
    if (const int error = Trace::OutputError(); error != 0)
        Log::Warning(fmt::format("cannot write the trace {}: {}; the run ends here",
                                 *options.trace == "-" ? "to standard output" : *options.trace,
                                 std::strerror(error)));
    StoredSettings::Get().Flush();
    Trace::Emit("quit").Str("reason", reason);
    // Nothing follows the quit line, not even what the scene says while it
    // unloads.
    traceOutput.Close();
    recorder.Close();
    if (options.stats) WriteStats(*options.stats, *frontEnd, Time::FrameCount(), recordCost);
    // The writer has said what went wrong, as a warning, when it happened.
    if (!audioFileWhole) return App::c_ExitOutputIncomplete;
    return App::c_ExitClean;
}

}  // namespace

int App::Main(int argc, char** argv, const GameSetup& setupGame) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::string error;
    const std::optional<RunOptions> options = CommandLine::Parse(args, error);
    if (!options) {
        PrintError(error);
        fmt::print(stderr, "Try {} --help\n", c_Program);
        return c_ExitBadStart;
    }
    if (options->help) {
        fmt::print("{}", CommandLine::Usage(c_Program));
        return c_ExitClean;
    }
    if (options->version) {
        fmt::print("{} {}\n", c_Program, ES_VERSION);
        return c_ExitClean;
    }
    return Run(*options, setupGame);
}

}  // namespace platform
