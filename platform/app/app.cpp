#include "platform/app/app.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_system.h"
#include "platform/app/autoplayer.h"
#include "platform/app/command_line.h"
#include "platform/app/engine_trace.h"
#include "platform/app/front_end.h"
#include "platform/app/front_ends.h"
#include "platform/app/gaze_look.h"
#include "platform/app/output_paths.h"
#include "platform/app/play_controls.h"
#include "platform/app/recorder.h"
#include "platform/app/recording_header.h"
#include "platform/app/run_outputs.h"
#include "platform/app/script.h"
#include "platform/app/script_runner.h"
#include "platform/app/script_source.h"
#include "platform/app/startup_checks.h"
#include "platform/app/trace.h"
#include "platform/app/video_output.h"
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
#include "platform/device/input_device.h"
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

// A closed terminal (SIGHUP) ends the run as SIGINT and SIGTERM do. A stop
// signal that the game was started with ignored (SIGHUP under nohup, SIGINT
// for a job a script sends to the background) stays ignored: whoever
// started the game asked for that.
void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// A write that cannot be made must not kill the game: not to a reader that
// has gone away (SIGPIPE: `--trace - | head -1`), nor past a file-size limit
// (SIGXFSZ: `ulimit -f`). The write fails with EPIPE or EFBIG instead, and
// the output's failure handling takes over (RunOutputs).
void IgnoreFailedWriteSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
    sigaction(SIGXFSZ, &action, nullptr);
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

// The outputs of the command line. A new output flag joins the run here, and
// only here, to be protected, opened once and have its failed writes reported
// with exit status 3 (RunOutputs); its writer then finds it by its flag.
RunOutputs OutputFlags(const RunOptions& options) {
    RunOutputs outputs;
    outputs.Add("--trace", "the trace", options.trace);
    outputs.Add("--record", "the recording", options.record);
    outputs.Add("--stats", "the measurements", options.stats);
    // These two open their files themselves, once, when the run has what
    // they need (a WAV header's rate, a graphics device for the pictures).
    outputs.Add("--audio-out", "the sound", options.audioOut, RunOutput::Opening::ByWriter);
    outputs.Add("--video", "the video", options.video, RunOutput::Opening::ByWriter);
    return outputs;
}

// What no output may overwrite: the script the run reads and every file of
// the data folder's own bookkeeping.
std::vector<OutputPaths::Named> KeptFiles(const RunOptions& options,
                                          const std::filesystem::path& dataFolder) {
    std::vector<OutputPaths::Named> kept;
    if (options.script) kept.push_back({"the script", *options.script});
    for (const StoredSettings::OwnFile& file : StoredSettings::OwnFilesIn(dataFolder))
        kept.push_back({file.what, file.path, file.family});
    kept.push_back({"the data folder's lock", dataFolder / DataFolderLock::c_FileName});
    return kept;
}

// Standard error that cannot be written (`2>/dev/full`) has no one to tell.
void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void PrintError(std::string_view message) {
    PrintLine(fmt::format("{}: {}\n", c_Program, message));
}

// The trace goes to its output through a large buffer, flushed once a frame;
// the trace lets go of the output when this goes.
class TraceOutput {
public:
    explicit TraceOutput(RunOutput* output) : m_Output(output) {
        if (!m_Output) return;
        m_Output->SetBuffer(1 << 16);
        Trace::SetOutput(m_Output->File());
    }
    ~TraceOutput() { Detach(); }
    TraceOutput(const TraceOutput&) = delete;
    TraceOutput& operator=(const TraceOutput&) = delete;

    // After the last line: what the trace could not write becomes the
    // output's failure.
    void Detach() {
        if (!m_Output) return;
        const int error = Trace::OutputError();
        Trace::SetOutput(nullptr);
        if (error != 0) m_Output->Fail(error, "; the run ends here");
        m_Output = nullptr;
    }

private:
    RunOutput* m_Output;
};

// The measurements of --stats, written at the end of the run.
void WriteStats(RunOutput& output, const FrontEnd& frontEnd, std::uint64_t frames,
                const TimingHistogram& recording, const VideoOutput* video) {
    if (!output.File()) return;
    const std::string text = fmt::format(R"({{"frames":{},"recordFrameUs":{},"frontEnd":{}{}}})"
                                         "\n",
                                         frames, recording.Json(1e-6), frontEnd.StatsJson(),
                                         video ? ",\"video\":" + video->StatsJson() : std::string());
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), output.File()) != text.size()) output.Fail(errno);
}

// A replay that does not start where its recording did plays another game
// from the first frame that the difference touches: said once, before it.
void WarnOfAnotherStart(const Script& recording, const RecordingHeader& start) {
    const std::optional<RecordingHeader> recorded = RecordingHeader::Read(recording.Header());
    if (!recorded) return;
    if (const std::string differences = recorded->Differences(start); !differences.empty())
        Log::Warning(fmt::format(
            "{}: this replay does not start where the recorded run did, in {}; it may not play the same game",
            recording.FileName(), differences));
}

// Everything a run holds from its start to its end, in the order it is made
// (and, backwards, taken down): kept on the heap, so that where the browser
// calls the loop's passes the run outlives main.
class RunState final : public FrontEnd::Loop {
public:
    explicit RunState(const RunOptions& options) : m_Options(options) {}

    // The start-up, up to the first scene; an exit status when the run
    // cannot start.
    std::optional<int> Start(const App::GameSetup& setupGame);
    FrontEnd& Front() { return *m_FrontEnd; }

    // One pass of the loop: a frame, a paused view or the end. False once the
    // run is over.
    bool Pass() override;
    int Finish() override;

private:
    const RunOptions m_Options;
    std::optional<ScriptSource> m_ScriptSource;
    RunOutputs m_Outputs;
    std::optional<VideoOutput> m_Video;
    std::unique_ptr<DataFolderLock> m_Lock;
    std::optional<TraceOutput> m_TraceOutput;
    Recorder m_Recorder;
    WavFileWriter m_AudioFile;
    // Made before the engine, so that a window and its context outlive every scene.
    std::unique_ptr<FrontEnd> m_FrontEnd;
    PlayControls m_Controls;
    InputQueue m_Input;
    TrackingSystem m_Tracking;
    GazeSystem m_Gaze;
    PhysicsSystem m_Physics;
    AnimationSystem m_Animation;
    AudioSystem m_Audio;
    std::optional<Engine> m_Engine;
    std::optional<EngineTrace> m_EngineTrace;
    std::optional<AudioOutput> m_FileOnlyOutput;
    AudioOutput* m_AudioFileOutput = nullptr;
    std::optional<Script> m_Script;
    std::optional<ScriptRunner> m_Runner;

    std::string m_Reason;
    TimingHistogram m_RecordCost;
    bool m_FrameOwed = false;     // the script asked for a frame that has not run yet
    std::optional<int> m_Failed;  // the exit status of a run that did not end cleanly
};

std::optional<int> RunState::Start(const App::GameSetup& setupGame) {
    const RunOptions& options = m_Options;
    IgnoreFailedWriteSignals();
    // Before any file is opened, so that none takes a closed standard
    // stream's number: a closed standard input fails as such when the script
    // is read from it, and does not read the script's own copy.
    HoldClosedStandardStreams();
    if (options.script) {
        try {
            m_ScriptSource = ScriptSource::Open(*options.script);
        } catch (const DataError& e) {
            PrintError(fmt::format("{} (--script)", e.what()));
            return App::c_ExitBadStart;
        }
    }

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

    m_Outputs = OutputFlags(options);
    if (const std::string error = m_Outputs.Check(KeptFiles(options, dataFolder)); !error.empty()) {
        PrintError(error);
        return App::c_ExitBadStart;
    }
    // The video's format, from its name, before anything is written; its
    // file is created once there is a graphics device to draw it, and its
    // encoder starts with the first frame.
    if (options.video) {
        VideoOutput::Options videoOptions;
        videoOptions.path = *options.video;
        videoOptions.width = options.videoWidth;
        videoOptions.height = options.videoHeight;
        videoOptions.eyes = options.videoBothEyes ? VideoOutput::Eyes::Both : VideoOutput::Eyes::Left;
        // A window or a headset plays in real time: the video never holds it up.
        videoOptions.realTime = options.xr || !options.headless;
        std::string error;
        if (!m_Video.emplace().Choose(videoOptions, error)) {
            PrintError(error + " (--video)");
            return App::c_ExitBadStart;
        }
    }
    std::string lockError;
    m_Lock = DataFolderLock::Acquire(dataFolder, lockError);
    if (!m_Lock) {
        PrintError(lockError + (options.dataDir ? " (--data-dir)" : ""));
        return App::c_ExitBadStart;
    }
    // From here on a stop request ends the run cleanly, also one that comes
    // while the rest of the start (the graphics device, the scenes) is under
    // way: the loop sees it before its first frame.
    InstallStopSignals();

    // Opened once, here, and kept to the end: a FIFO's reader sees one
    // stream, and nothing unwritable is found only after the whole run.
    if (const std::string error = m_Outputs.Open(); !error.empty()) {
        PrintError(error);
        return App::c_ExitBadStart;
    }
    m_TraceOutput.emplace(m_Outputs.Find("--trace"));
    if (RunOutput* record = m_Outputs.Find("--record")) m_Recorder.Attach(*record);
    if (options.audioOut) {
        std::string error;
        if (!m_AudioFile.Open(*options.audioOut, AudioClip::c_DefaultSampleRate, error)) {
            PrintError(error + " (--audio-out)");
            return App::c_ExitBadStart;
        }
    }

    {
        std::string error;
        m_FrontEnd = MakeFrontEnd(options, error);
        if (!m_FrontEnd) {
            PrintError(error);
            return App::c_ExitBadStart;
        }
    }
    if (m_Recorder.IsOpen()) m_Controls.SetRecorder(&m_Recorder);

    GazeInput::Attach(m_Input);
    // Recording starts before anything is traced, so a script can wait for
    // the first scene and for warnings of the start-up.
    if (options.script) Trace::SetRecording(true);

    // Input phase order: the scripted aim, the tracked poses, the gaze ray, then
    // the touchpad, so that a press acts on this frame's gaze target.
    TrackedDevices::Reset();
    InputDevices::Set(InputDevice::Touchpad);
    GazeLook::Get().Release();
    Engine& engine = m_Engine.emplace();
    engine.AddSystem(GazeLook::Get());
    engine.AddSystem(m_Tracking);
    engine.AddSystem(m_Gaze);
    engine.AddSystem(m_Input);
    engine.AddSystem(m_Physics);
    engine.AddSystem(m_Animation);
    engine.AddSystem(m_Audio);
    m_EngineTrace.emplace(engine);
    // The window (or the off-screen context) before the game's set-up, so
    // that scenes and startup checks find the renderer ready.
    {
        std::string error;
        VideoOutput* videoOutput = m_Video ? &*m_Video : nullptr;
        if (!m_FrontEnd->Open(FrontEnd::Context{engine, m_Input, m_Audio, m_Controls, g_Started, videoOutput},
                              error)) {
            PrintError(error);
            return App::c_ExitBadStart;
        }
    }

    // The files hear what the device hears; a front end without a device
    // (headless) leaves the rendering to this output, which only the files hear.
    m_FileOnlyOutput.emplace(AudioClip::c_DefaultSampleRate);
    if (m_AudioFile.IsOpen() || m_Video) {
        if (!m_Audio.Output()) m_Audio.SetOutput(&*m_FileOnlyOutput);
        m_AudioFileOutput = m_Audio.Output();
        if (m_AudioFile.IsOpen()) m_AudioFileOutput->AddSink(m_AudioFile);
    }
    if (m_Video) {
        std::string error;
        if (!m_Video->Open(m_AudioFileOutput->SampleRate(), error)) {
            PrintError(error + " (--video)");
            return App::c_ExitBadStart;
        }
        m_AudioFileOutput->AddSink(m_Video->Sound());
    }

    try {
        if (setupGame) setupGame(engine);
    } catch (const std::bad_alloc&) {
        throw;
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
    if (m_ScriptSource) {
        try {
            m_Script = Script::Check(std::move(*m_ScriptSource));
        } catch (const DataError& e) {
            PrintError(e.what());
            return App::c_ExitBadStart;
        }
        m_Runner.emplace(*m_Script, m_Input);
        m_Runner->SetControls(&m_Controls);
    }

    if (const std::string error = StoredSettings::Get().Open(dataFolder); !error.empty()) {
        PrintError(error);
        return App::c_ExitBadStart;
    }
    const RecordingHeader start{ES_VERSION, Random::CurrentSeed(), SystemLanguage::Current(),
                                StoredSettings::Get().Values()};
    m_Recorder.WriteHeader(start);
    if (m_Script && m_Script->IsRecording()) WarnOfAnotherStart(*m_Script, start);

    if (options.autoplay) {
        if (!Autoplayer::IsRegistered()) {
            PrintError("--autoplay needs the built-in player, which the game's scenes do not provide yet");
            return App::c_ExitBadStart;
        }
        Autoplayer::Start(engine, m_Input);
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
    return std::nullopt;
}

bool RunState::Pass() {
    if (Trace::OutputError() != 0) {
        m_Reason = "trace";
        return false;
    }
    if (m_AudioFile.Failed()) {
        m_Reason = "audio-out";
        return false;
    }
    if (g_StopSignal) {
        m_Reason = "signal";
        return false;
    }
    if (m_Video && m_Video->Stopped()) {
        m_Reason = "video";
        return false;
    }
    if (!m_FrontEnd->Poll(m_Reason)) return false;
    const bool waitingPaused = m_Controls.IsPaused() && m_FrontEnd->WaitsWhilePaused();
    if (m_Runner && !m_FrameOwed && !waitingPaused) {
        switch (m_Runner->Advance()) {
            case ScriptRunner::State::NeedsFrame:
                m_FrameOwed = true;
                break;
            case ScriptRunner::State::Finished:
                m_Reason = "script";
                return false;
            case ScriptRunner::State::Quit:
                m_Reason = "quit";
                return false;
            case ScriptRunner::State::Failed:
                PrintError(m_Runner->Failure());
                Trace::FlushOutput();
                m_Failed = App::c_ExitScriptFailed;
                return false;
        }
    }
    if (m_Controls.IsPaused()) {
        if (!m_FrontEnd->WaitsWhilePaused()) {
            PrintError(fmt::format("{}: play is paused (key {}); no frame runs until the key is pressed again",
                                   m_Runner ? m_Runner->Position() : std::string("the run"),
                                   PlayControls::c_PauseKey));
            Trace::FlushOutput();
            m_Failed = App::c_ExitScriptFailed;
            return false;
        }
        m_FrontEnd->ShowPaused();
        Trace::FlushOutput();
        return true;
    }
    if (m_Options.frames && Time::FrameCount() >= *m_Options.frames) {
        m_Reason = "frames";
        return false;
    }
    const std::optional<double> scripted = m_Runner ? m_Runner->FrameTime() : std::nullopt;
    const double dt = m_FrontEnd->FrameTime(scripted ? &*scripted : nullptr);
    if (m_Recorder.IsOpen()) {
        const auto before = std::chrono::steady_clock::now();
        m_Recorder.BeginFrame(dt, m_Input);
        m_RecordCost.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    }
    if (m_Video) {
        std::string error;
        if (!m_Video->BeginFrame(dt, error)) {
            PrintError(error + " (--video)");
            m_Failed = App::c_ExitBadStart;
            return false;
        }
    }
    m_Engine->Step(dt);
    m_FrameOwed = false;
    m_FrontEnd->Present();
    if (m_Controls.QuitRequested()) {
        m_Reason = "menu";
        return false;
    }
    return true;
}

int RunState::Finish() {
    if (m_Failed) return *m_Failed;
    // The video's last pictures are read back while the front end's
    // graphics are still there.
    bool videoWhole = true;
    if (m_Video) {
        std::string error;
        if (!m_Video->Finish(error)) {
            Log::Warning(error);
            videoWhole = false;
        }
    }
    m_FrontEnd->Close();
    if (m_AudioFileOutput) {
        m_AudioFileOutput->RemoveSink(m_AudioFile);
        if (m_Video) m_AudioFileOutput->RemoveSink(m_Video->Sound());
        if (m_Audio.Output() == &*m_FileOnlyOutput) m_Audio.SetOutput(nullptr);
    }
    // The sound file and the video have said what went wrong, as warnings,
    // when it happened.
    if (m_AudioFile.IsOpen() && !m_AudioFile.Close()) m_Outputs.Find("--audio-out")->MarkFailed();
    if (!videoWhole) m_Outputs.Find("--video")->MarkFailed();
    // A trace that could not be written says so now, while the rest can still be told.
    if (Trace::OutputError() != 0) m_TraceOutput->Detach();
    const bool saved = StoredSettings::Get().Flush();
    Trace::Emit("quit").Str("reason", m_Reason);
    // Nothing follows the quit line, not even what the scene says while it
    // unloads.
    m_TraceOutput->Detach();
    if (RunOutput* stats = m_Outputs.Find("--stats"))
        WriteStats(*stats, *m_FrontEnd, Time::FrameCount(), m_RecordCost, m_Video ? &*m_Video : nullptr);
    m_Outputs.Close();
    return m_Outputs.AnyFailed() || !saved ? App::c_ExitOutputFailed : App::c_ExitClean;
}

int Run(const RunOptions& options, const App::GameSetup& setupGame) {
    auto run = std::make_unique<RunState>(options);
    if (const std::optional<int> failed = run->Start(setupGame)) return *failed;
    FrontEnd& frontEnd = run->Front();
    if (frontEnd.CallsPasses()) {
        // The page: main returns to the browser, which calls the passes from
        // now on and reports the exit status when the run is over.
        frontEnd.HandOver(std::move(run));
        return App::c_ExitClean;
    }
    while (run->Pass()) {
    }
    return run->Finish();
}

constexpr std::string_view c_OutOfMemory =
    "elevator-siege: out of memory: the system (or a limit such as ulimit -v) gives the game no more; "
    "the run ends here\n";

// Memory that runs out where nothing may throw (a destructor, a routine)
// ends the process with the same message and status as anywhere else,
// written without asking for more memory; anything else aborts as before.
[[noreturn]] void OnTerminate() {
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc&) {
            std::fwrite(c_OutOfMemory.data(), 1, c_OutOfMemory.size(), stderr);
            std::_Exit(App::c_ExitBadStart);
        } catch (...) {
        }
    }
    std::abort();
}

// The command line, then the run it asks for.
int ParseAndRun(int argc, char** argv, const App::GameSetup& setupGame) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::string error;
    const std::optional<RunOptions> options = CommandLine::Parse(args, error);
    if (!options) {
        PrintError(error);
        PrintLine(fmt::format("Try {} --help\n", c_Program));
        return App::c_ExitBadStart;
    }
    if (options->help || options->version) {
        const std::string text =
            options->help ? CommandLine::Usage(c_Program) : fmt::format("{} {}\n", c_Program, ES_VERSION);
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            PrintError(fmt::format("cannot write to standard output: {}", std::strerror(errno)));
            return App::c_ExitOutputFailed;
        }
        return App::c_ExitClean;
    }
    return Run(*options, setupGame);
}

}  // namespace

int App::Main(int argc, char** argv, const GameSetup& setupGame) {
    std::set_terminate(&OnTerminate);
    try {
        return ParseAndRun(argc, argv, setupGame);
    } catch (const std::bad_alloc&) {
        // The run's files are closed on the way out; the stored settings are
        // not flushed, as after any end that is not clean.
        std::fwrite(c_OutOfMemory.data(), 1, c_OutOfMemory.size(), stderr);
        return c_ExitBadStart;
    }
}

}  // namespace platform
