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
#include "platform/app/desktop_front_end.h"
#include "platform/app/engine_trace.h"
#include "platform/app/front_end.h"
#include "platform/app/gaze_look.h"
#include "platform/app/headless_front_end.h"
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

int Run(const RunOptions& options, const App::GameSetup& setupGame) {
    IgnoreFailedWriteSignals();
    // Before any file is opened, so that none takes a closed standard
    // stream's number: a closed standard input fails as such when the script
    // is read from it, and does not read the script's own copy.
    HoldClosedStandardStreams();
    std::optional<ScriptSource> scriptSource;
    if (options.script) {
        try {
            scriptSource = ScriptSource::Open(*options.script);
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

    RunOutputs outputs = OutputFlags(options);
    if (const std::string error = outputs.Check(KeptFiles(options, dataFolder)); !error.empty()) {
        PrintError(error);
        return App::c_ExitBadStart;
    }
    // The video's format, from its name, before anything is written; its
    // file is created once there is a graphics device to draw it, and its
    // encoder starts with the first frame.
    std::optional<VideoOutput> video;
    if (options.video) {
        VideoOutput::Options videoOptions;
        videoOptions.path = *options.video;
        videoOptions.width = options.videoWidth;
        videoOptions.height = options.videoHeight;
        videoOptions.eyes = options.videoBothEyes ? VideoOutput::Eyes::Both : VideoOutput::Eyes::Left;
        // A window or a headset plays in real time: the video never holds it up.
        videoOptions.realTime = options.xr || !options.headless;
        std::string error;
        if (!video.emplace().Choose(videoOptions, error)) {
            PrintError(error + " (--video)");
            return App::c_ExitBadStart;
        }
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

    // Opened once, here, and kept to the end: a FIFO's reader sees one
    // stream, and nothing unwritable is found only after the whole run.
    if (const std::string error = outputs.Open(); !error.empty()) {
        PrintError(error);
        return App::c_ExitBadStart;
    }
    TraceOutput traceOutput(outputs.Find("--trace"));
    Recorder recorder;
    if (RunOutput* record = outputs.Find("--record")) recorder.Attach(*record);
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
    InputDevices::Set(InputDevice::Touchpad);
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
        VideoOutput* videoOutput = video ? &*video : nullptr;
        if (!frontEnd->Open(FrontEnd::Context{engine, input, audio, controls, g_Started, videoOutput}, error)) {
            PrintError(error);
            return App::c_ExitBadStart;
        }
    }

    // The files hear what the device hears; a front end without a device
    // (headless) leaves the rendering to this output, which only the files hear.
    AudioOutput fileOnlyOutput(AudioClip::c_DefaultSampleRate);
    AudioOutput* audioFileOutput = nullptr;
    if (audioFile.IsOpen() || video) {
        if (!audio.Output()) audio.SetOutput(&fileOnlyOutput);
        audioFileOutput = audio.Output();
        if (audioFile.IsOpen()) audioFileOutput->AddSink(audioFile);
    }
    if (video) {
        std::string error;
        if (!video->Open(audioFileOutput->SampleRate(), error)) {
            PrintError(error + " (--video)");
            return App::c_ExitBadStart;
        }
        audioFileOutput->AddSink(video->Sound());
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
    std::optional<Script> script;
    std::optional<ScriptRunner> runner;
    if (scriptSource) {
        try {
            script = Script::Check(std::move(*scriptSource));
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
    const RecordingHeader start{ES_VERSION, Random::CurrentSeed(), SystemLanguage::Current(),
                                StoredSettings::Get().Values()};
    recorder.WriteHeader(start);
    if (script && script->IsRecording()) WarnOfAnotherStart(*script, start);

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
        if (video && video->Stopped()) {
            reason = "video";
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
        if (video) {
            std::string error;
            if (!video->BeginFrame(dt, error)) {
                PrintError(error + " (--video)");
                return App::c_ExitBadStart;
            }
        }
        engine.Step(dt);
        frameOwed = false;
        frontEnd->Present();
        if (controls.QuitRequested()) reason = "menu";
    }

    // The video's last pictures are read back while the front end's
    // graphics are still there.
    bool videoWhole = true;
    if (video) {
        std::string error;
        if (!video->Finish(error)) {
            Log::Warning(error);
            videoWhole = false;
        }
    }
    frontEnd->Close();
    if (audioFileOutput) {
        audioFileOutput->RemoveSink(audioFile);
        if (video) audioFileOutput->RemoveSink(video->Sound());
        if (audio.Output() == &fileOnlyOutput) audio.SetOutput(nullptr);
    }
    // The sound file and the video have said what went wrong, as warnings,
    // when it happened.
    if (audioFile.IsOpen() && !audioFile.Close()) outputs.Find("--audio-out")->MarkFailed();
    if (!videoWhole) outputs.Find("--video")->MarkFailed();
    // A trace that could not be written says so now, while the rest can still be told.
    if (Trace::OutputError() != 0) traceOutput.Detach();
    const bool saved = StoredSettings::Get().Flush();
    Trace::Emit("quit").Str("reason", reason);
    // Nothing follows the quit line, not even what the scene says while it
    // unloads.
    traceOutput.Detach();
    if (RunOutput* stats = outputs.Find("--stats"))
        WriteStats(*stats, *frontEnd, Time::FrameCount(), recordCost, video ? &*video : nullptr);
    outputs.Close();
    return outputs.AnyFailed() || !saved ? App::c_ExitOutputFailed : App::c_ExitClean;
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
