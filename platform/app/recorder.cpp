/*
 * Turns each frame's input into script lines in one memory buffer and hands the whole buffer to
 * the output at once. BeginFrame compares frame time, controller, device and aim with the values
 * last written, which the members hold, and adds a line only for a change; the queued inputs
 * follow, and the line that runs the frame comes last. WriteHeader, BeginFrame and Key test IsOpen
 * first, because Flush uses the file without a test. After a failed write the output has no file,
 * so later calls return at once.
 */
#include "platform/app/recorder.h"

#include "platform/device/input_device.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

#include "platform/app/recording_header.h"
#include "platform/device/keyboard.h"

namespace platform {
namespace {

std::string_view RemoteName(ActiveController controller) {
    switch (controller) {
        case ActiveController::RightHand:
            return "right";
        case ActiveController::LeftHand:
            return "left";
        case ActiveController::Touchpad:
            break;
    }
    return "none";
}

// Gives an empty name for None and for a number outside the enum; BeginFrame then writes no line
// for that entry.
std::string_view SwipeName(int direction) {
    switch (static_cast<InputQueue::Swipe>(direction)) {
        case InputQueue::Swipe::Up:
            return "up";
        case InputQueue::Swipe::Down:
            return "down";
        case InputQueue::Swipe::Left:
            return "left";
        case InputQueue::Swipe::Right:
            return "right";
        case InputQueue::Swipe::None:
            break;
    }
    return {};
}

void AppendAngles(std::string& out, std::string_view command, const GazeLook::Angles& a) {
    fmt::format_to(std::back_inserter(out), "{} {} {} {}\n", command, a.yaw, a.pitch, a.roll);
}

}  // namespace

Recorder::Recorder() {
    m_Buffer.reserve(4096);
    m_LookPattern.reserve(256);
}

// The output belongs to the run, so nothing is closed here.
Recorder::~Recorder() = default;

// Must come before the first frame, because RecordingHeader::Read expects the signature on the
// very first line.
void Recorder::WriteHeader(const RecordingHeader& start) {
    if (!IsOpen()) return;
    m_Buffer += start.Text();
    Flush();
}

void Recorder::WriteAim() {
    const GazeLook& look = GazeLook::Get();
    if (const PathPattern* pattern = look.Pattern()) {
        // A pattern that stays the same gives one line, however many frames it lasts. The flag is
        // needed as well as the text: looking that stops and resumes with the same pattern must be
        // written again.
        if (!m_Looking || m_LookPattern != pattern->Text()) {
            m_Looking = true;
            m_LookPattern = pattern->Text();
            m_Buffer += "look ";
            if (m_LookPattern.empty()) {
                m_Buffer += "none";
            } else {
                // Patterns are made of names, which may hold spaces or quotes.
                m_Buffer += '"';
                for (const char c : m_LookPattern) {
                    // The escapes are the two that Script::SplitWords undoes: a"b goes out as
                    // "a\"b" and is read back as a"b.
                    if (c == '"' || c == '\\') m_Buffer += '\\';
                    m_Buffer += c;
                }
                m_Buffer += '"';
            }
            m_Buffer += '\n';
            // Looking ends every hold, and the pointer.
            m_Head.reset();
            // With these slots empty, a hold taken up after the looking is written again, even at
            // the angles it had before.
            m_Hands[0].reset();
            m_Hands[1].reset();
            m_Pointer.reset();
        }
        return;
    }
    m_Looking = false;
    if (look.HeldHead() && look.HeldHead() != m_Head) {
        m_Head = look.HeldHead();
        AppendAngles(m_Buffer, "head", *m_Head);
    }
    for (const ActiveController hand : {ActiveController::RightHand, ActiveController::LeftHand}) {
        // Slot 0 is the right hand and slot 1 the left.
        std::optional<GazeLook::Angles>& written = m_Hands[hand == ActiveController::LeftHand ? 1 : 0];
        const std::optional<GazeLook::Angles>& held = look.HeldHand(hand);
        if (held && held != written) {
            written = held;
            AppendAngles(m_Buffer, hand == ActiveController::LeftHand ? "hand left" : "hand right", *held);
        }
    }
    // Unlike the head and hands, a released pointer has a line of its own, so the empty state
    // takes part in the comparison.
    if (look.HeldPointer() != m_Pointer) {
        m_Pointer = look.HeldPointer();
        if (m_Pointer) {
            AppendAngles(m_Buffer, "pointer", *m_Pointer);
        } else {
            m_Buffer += "pointer none\n";
        }
    }
}

void Recorder::BeginFrame(double deltaSeconds, const InputQueue& input) {
    if (!IsOpen()) return;
    // The stored time starts empty, so the first frame is sure to write its own.
    if (m_DeltaSeconds != deltaSeconds) {
        m_DeltaSeconds = deltaSeconds;
        fmt::format_to(std::back_inserter(m_Buffer), "dt {}\n", deltaSeconds);
    }
    if (TrackedDevices::Controller() != m_Controller) {
        m_Controller = TrackedDevices::Controller();
        fmt::format_to(std::back_inserter(m_Buffer), "remote {}\n", RemoteName(m_Controller));
    }
    if (InputDevices::Current() != m_Device) {
        m_Device = InputDevices::Current();
        fmt::format_to(std::back_inserter(m_Buffer), "device {}\n", InputDevices::Name(m_Device));
    }
    WriteAim();
    for (const InputQueue::Entry& entry : input.Pending()) {
        switch (entry.kind) {
            case InputQueue::Kind::TouchpadDown:
                m_Buffer += "down\n";
                break;
            case InputQueue::Kind::TouchpadUp:
                m_Buffer += "up\n";
                break;
            case InputQueue::Kind::Swipe:
                if (const std::string_view name = SwipeName(entry.value); !name.empty())
                    fmt::format_to(std::back_inserter(m_Buffer), "swipe {}\n", name);
                break;
            case InputQueue::Kind::Key:
                if (const std::string_view name = Keyboard::KeyName(entry.value); !name.empty())
                    fmt::format_to(std::back_inserter(m_Buffer), "key {}\n", name);
                break;
        }
    }
    m_Buffer += "frames 1\n";
    ++m_Frames;
    Flush();
}

void Recorder::Key(int keyIndex) {
    if (!IsOpen()) return;
    const std::string_view name = Keyboard::KeyName(keyIndex);
    if (name.empty()) return;
    fmt::format_to(std::back_inserter(m_Buffer), "key {}\n", name);
    Flush();
}

void Recorder::Flush() {
    std::FILE* file = m_Output->File();
    // Cleared so that an old error is not taken for this one; Fail turns a remaining 0 into EIO.
    errno = 0;
    const bool written =
        std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), file) == m_Buffer.size() && std::fflush(file) == 0;
    // Emptied after a failure too, so lines are not sent twice.
    m_Buffer.clear();
    if (!written) m_Output->Fail(errno, fmt::format("; the recording stops after {} frames", m_Frames));
}

}  // namespace platform
