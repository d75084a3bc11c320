// Recording: the run's input written, as it happens, as a scenario script
// that replays it.
//
// The file starts with comments: the game's version, the seed and the
// language (the flags a replay needs), and the stored settings the run
// started from. Then, for every frame, just before it runs: a `dt` line when
// its time differs from the frame before, `remote` when the active
// controller changed, `device` when the kind of input in use changed,
// `look`, `head`, `hand` and `pointer` when the aim changed, one
// line for each input the frame takes in (`down`, `up`, `swipe`, `key`), and
// `frames 1`. Keys handled between frames (the pause, the look preferences)
// are written when they happen. Replayed with `--headless --seed N --lang L
// --script FILE` from the same stored settings, the game sees the same frames
// with the same input, so its trace holds the same events frame for frame.
//
// Decisions:
// - Numbers are written in their shortest exact form, so they read back to
//   the same bits; the aim goes through the same arithmetic (GazeLook) in
//   the recorded run and in its replay.
// - Every frame's lines go out with one write and a flush: a crash loses
//   nothing before it. A file cut inside a line (the process killed in the
//   middle of a write) is read up to its last whole line.
// - The file is a RunOutput, opened by the run: a write that fails (a full
//   disk) ends the recording with one warning and the run's exit status 3;
//   the game goes on.
// - Nothing is allocated once the line buffer has grown to a frame's lines.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app/gaze_look.h"
#include "platform/app/recording_header.h"
#include "platform/app/run_outputs.h"
#include "platform/device/input_device.h"
#include "platform/device/input_queue.h"
#include "platform/device/system_language.h"
#include "platform/device/tracked_devices.h"

namespace platform {

class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Records into `output`, which is open and outlives the recording.
    void Attach(RunOutput& output) { m_Output = &output; }
    bool IsOpen() const { return m_Output && m_Output->File(); }

    // The opening comments: where the run starts.
    void WriteHeader(const RecordingHeader& start);

    // Just before a frame of `deltaSeconds` that takes in `input`'s pending entries.
    void BeginFrame(double deltaSeconds, const InputQueue& input);
    // A key handled at once, between frames.
    void Key(int keyIndex);

    // Frames written so far.
    std::uint64_t Frames() const { return m_Frames; }

private:
    void WriteAim();
    void Flush();

    RunOutput* m_Output = nullptr;
    std::string m_Buffer;
    std::uint64_t m_Frames = 0;

    // What a replay holds at this point of the file.
    std::optional<double> m_DeltaSeconds;
    ActiveController m_Controller = ActiveController::Touchpad;
    InputDevice m_Device = InputDevice::Touchpad;
    bool m_Looking = false;
    std::string m_LookPattern;
    std::optional<GazeLook::Angles> m_Head;
    std::optional<GazeLook::Angles> m_Hands[2];
    std::optional<GazeLook::Angles> m_Pointer;
};

}  // namespace platform
