/*
 * Turns the arguments of a script line into a command object, and carries that command out frame
 * by frame. The parsers check the arguments up front: on a mistake they fill `error` and return
 * null, so a command object holds values already known to be in range. At run time Begin sets the
 * state of one execution, then Step answers NextFrame while it needs more frames and another
 * status when it is through. Input goes into the context's InputQueue, and waits compare
 * Time::RunTime() with a moment fixed in Begin. RegisterAll ties the names to their parsers.
 */
#include "platform/app/builtin_script_commands.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/app/gaze_look.h"
#include "platform/app/path_pattern.h"
#include "platform/app/play_controls.h"
#include "platform/app/trace.h"
#include "platform/app/trace_events.h"
#include "platform/app/trace_filter.h"
#include "platform/core/number_text.h"
#include "platform/core/quoted_text.h"
#include "platform/core/time.h"
#include "platform/device/input_device.h"
#include "platform/device/keyboard.h"

namespace platform {
namespace {

using Status = ScriptCommand::Status;
using Args = ScriptCommandRegistry::Args;

// A number of seconds from 0 to the longest wait.
std::optional<double> ReadSeconds(std::string_view text) {
    // The whole text has to be one number: "1.5s" stops at the s, so ptr differs from end and it
    // is refused. The isfinite test is needed because NaN would slip past both range comparisons.
    // Both ends of the range are allowed.
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = FromChars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || !std::isfinite(value) || value < 0.0 ||
        value > BuiltinScriptCommands::c_MaxWaitSeconds)
        return std::nullopt;
    return value;
}

// Reads a count that fills the whole text; "1.5" stops at the point and is refused instead of
// being cut to 1. Zero is a valid count.
std::optional<std::uint64_t> ReadCount(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = FromChars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// True leaves `error` alone and lets the parser go on. On surplus arguments the message quotes the
// first one.
bool NoArguments(std::string_view name, Args args, std::string& error) {
    if (args.empty()) return true;
    error = fmt::format("{} takes no arguments, got {}", name, QuotedText(args[0]));
    return false;
}

// Parsers call this before they touch args[0], which exists once it has returned true. `wait 1 2`
// gives "wait takes one argument (seconds), got 2".
bool OneArgument(std::string_view name, std::string_view what, Args args, std::string& error) {
    if (args.size() == 1) return true;
    error = args.empty() ? fmt::format("{} needs {}", name, what)
                         : fmt::format("{} takes one argument ({}), got {}", name, what, args.size());
    return false;
}

// ---- commands that advance frames -----------------------------------------

class WaitCommand : public ScriptCommand {
public:
    explicit WaitCommand(double seconds) : m_Seconds(seconds) {}
    // The end is fixed here and not in the constructor, because the script is parsed before the
    // run and the wait has to count from its own turn.
    void Begin(ScriptContext&) override { m_Until = Time::RunTime() + m_Seconds; }
    Status Step(ScriptContext&) override {
        // The tolerance counts a run time that rounding left just below the end as having reached
        // it; without it the wait could last a frame longer. `wait 0` is done in its first Step.
        return Time::RunTime() + Time::c_Epsilon >= m_Until ? Status::Done : Status::NextFrame;
    }

private:
    double m_Seconds;
    double m_Until = 0.0;
};

// Lets a number of frames pass, whatever their length in seconds. With `frames 2` the first two
// Steps answer NextFrame and the third Done; `frames 0` is done at once.
class FramesCommand : public ScriptCommand {
public:
    explicit FramesCommand(std::uint64_t frames) : m_Frames(frames) {}
    void Begin(ScriptContext&) override { m_Left = m_Frames; }
    Status Step(ScriptContext&) override {
        // Tested before the decrement, since an unsigned zero would wrap to a huge count.
        if (m_Left == 0) return Status::Done;
        --m_Left;
        return Status::NextFrame;
    }

private:
    std::uint64_t m_Frames;
    std::uint64_t m_Left = 0;
};

// Does not search the trace itself: it offers its filter through Awaits() and reads the result
// from context.awaitedFound. The pointer leads into this object, so it is valid for as long as the
// command lives.
class WaitforCommand : public ScriptCommand {
public:
    WaitforCommand(TraceFilter filter, double timeout) : m_Filter(std::move(filter)), m_Timeout(timeout) {}
    const TraceFilter* Awaits() const override { return &m_Filter; }
    void Begin(ScriptContext&) override { m_Deadline = Time::RunTime() + m_Timeout; }
    Status Step(ScriptContext& context) override {
        // Comes before the deadline test, so an event found in the same frame in which the time
        // runs out still counts as success.
        if (context.awaitedFound) return Status::Done;
        if (Time::RunTime() + Time::c_Epsilon >= m_Deadline) {
            context.failure = fmt::format("waitfor {}: no such event within {} s of game time",
                                          EscapedText(m_Filter.Describe()), m_Timeout);
            return Status::Failed;
        }
        return Status::NextFrame;
    }

private:
    TraceFilter m_Filter;
    double m_Timeout;
    double m_Deadline = 0.0;
};

// Begin pushes the press, the first Step asks for a frame, and the second Step pushes the release.
// The touchpad is thus held across a frame boundary instead of going down and up within one frame.
class TapCommand : public ScriptCommand {
public:
    void Begin(ScriptContext& context) override {
        context.input.PushDown();
        m_Pressed = false;
    }
    Status Step(ScriptContext& context) override {
        if (!m_Pressed) {
            m_Pressed = true;
            return Status::NextFrame;
        }
        context.input.PushUp();
        return Status::Done;
    }

private:
    bool m_Pressed = false;
};

// ---- commands that take effect in the next frame --------------------------

class InputCommand : public ScriptCommand {
public:
    // What `value` means depends on the kind: a swipe direction, a key index, or nothing for the
    // two touchpad kinds. Step is done at once, so the command asks for no frame of its own.
    InputCommand(InputQueue::Kind kind, int value) : m_Kind(kind), m_Value(value) {}
    Status Step(ScriptContext& context) override {
        switch (m_Kind) {
            case InputQueue::Kind::TouchpadDown:
                context.input.PushDown();
                break;
            case InputQueue::Kind::TouchpadUp:
                context.input.PushUp();
                break;
            case InputQueue::Kind::Swipe:
                context.input.PushSwipe(static_cast<InputQueue::Swipe>(m_Value));
                break;
            case InputQueue::Kind::Key:
                // The run's own controls are asked first, and a key they take never reaches the
                // game's queue. Without controls in the context each key goes to the queue.
                if (!context.controls || !context.controls->PressKey(m_Value)) context.input.PushKey(m_Value);
                break;
        }
        return Status::Done;
    }

private:
    InputQueue::Kind m_Kind;
    int m_Value;
};

class DeviceCommand : public ScriptCommand {
public:
    explicit DeviceCommand(InputDevice device) : m_Device(device) {}
    Status Step(ScriptContext&) override {
        // The device is set through a static call, not in the context, so it applies beyond this
        // script's own state.
        InputDevices::Set(m_Device);
        return Status::Done;
    }

private:
    InputDevice m_Device;
};

class DtCommand : public ScriptCommand {
public:
    explicit DtCommand(double seconds) : m_Seconds(seconds) {}
    Status Step(ScriptContext& context) override {
        context.frameTime = m_Seconds;
        return Status::Done;
    }

private:
    double m_Seconds;
};

class QuitCommand : public ScriptCommand {
public:
    // A status of its own, because Done would merely end this command and not the run.
    Status Step(ScriptContext&) override { return Status::Quit; }
};

// ---- parsers ---------------------------------------------------------------

std::unique_ptr<ScriptCommand> ParseWait(Args args, std::string& error) {
    if (!OneArgument("wait", "seconds", args, error)) return nullptr;
    const auto seconds = ReadSeconds(args[0]);
    if (!seconds) {
        error = fmt::format("wait: {} is not a number of seconds (0 to {})", QuotedText(args[0]),
                            BuiltinScriptCommands::c_MaxWaitSeconds);
        return nullptr;
    }
    return std::make_unique<WaitCommand>(*seconds);
}

std::unique_ptr<ScriptCommand> ParseDt(Args args, std::string& error) {
    if (!OneArgument("dt", "seconds", args, error)) return nullptr;
    const auto seconds = ReadSeconds(args[0]);
    // ReadSeconds allows 0 and very long times, which suit a wait but not a frame, so the narrower
    // frame limits are applied on top. Both limits themselves are accepted.
    if (!seconds || *seconds < Time::c_MinFrameSeconds || *seconds > Time::c_MaxFrameSeconds) {
        error = fmt::format("dt: {} is not a frame time (seconds, at least {} and at most {})",
                            QuotedText(args[0]), Time::c_MinFrameSeconds, Time::c_MaxFrameSeconds);
        return nullptr;
    }
    return std::make_unique<DtCommand>(*seconds);
}

std::unique_ptr<ScriptCommand> ParseFrames(Args args, std::string& error) {
    if (!OneArgument("frames", "a frame count", args, error)) return nullptr;
    const auto frames = ReadCount(args[0]);
    if (!frames) {
        error =
            fmt::format("frames: {} is not a frame count (a whole number, 0 or more)", QuotedText(args[0]));
        return nullptr;
    }
    return std::make_unique<FramesCommand>(*frames);
}

std::unique_ptr<ScriptCommand> ParseWaitfor(Args args, std::string& error) {
    if (args.empty()) {
        error = "waitfor needs an event name";
        return nullptr;
    }
    // An equals sign here means that the name was left out, as in `waitfor timeout=5`; this
    // message is clearer than one about an undeclared event.
    if (args[0].empty() || args[0].find('=') != std::string::npos) {
        error = fmt::format("waitfor: {} is not an event name", QuotedText(args[0]));
        return nullptr;
    }
    // A misspelt event would otherwise show up as a timeout in the middle of the run. Events
    // therefore have to be declared before the script is parsed.
    if (!TraceEvents::IsDeclared(args[0])) {
        error = fmt::format("waitfor: no event {} is ever traced", QuotedText(args[0]));
        return nullptr;
    }
    TraceFilter filter(args[0]);
    double timeout = BuiltinScriptCommands::c_DefaultWaitforTimeout;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t equals = arg.find('=');
        // The split is at the first equals sign: `a=b=c` is field a with the value "b=c". `=5` is
        // refused for its missing field, while `a=` passes with an empty value.
        if (equals == std::string::npos || equals == 0) {
            error = fmt::format("waitfor: {} is not FIELD=VALUE", QuotedText(arg));
            return nullptr;
        }
        const std::string key = arg.substr(0, equals);
        const std::string value = arg.substr(equals + 1);
        // `timeout` belongs to the command and is kept out of the filter, so it is handled before
        // the event's fields are looked up. If it is given twice, the last one counts.
        if (key == "timeout") {
            const auto seconds = ReadSeconds(value);
            // ReadSeconds accepts 0, but a deadline equal to the start would fail in the first
            // Step unless the event was already found.
            if (!seconds || *seconds <= 0.0) {
                error = fmt::format("waitfor: timeout {} is not a number of seconds above 0 and at most {}",
                                    QuotedText(value), BuiltinScriptCommands::c_MaxWaitSeconds);
                return nullptr;
            }
            timeout = *seconds;
            continue;
        }
        if (!TraceEvents::HasField(args[0], key)) {
            const std::string fields = TraceEvents::FieldList(args[0]);
            error = fmt::format("waitfor: {} events have no field {} (they have {})", EscapedText(args[0]),
                                QuotedText(key), fields.empty() ? "frame and t only" : fields + ", frame, t");
            return nullptr;
        }
        // The value of a path field is a pattern, so its syntax is checked here, where the message
        // can still say what is wrong with it.
        if (key == "path") {
            if (const std::string problem = PathPattern::Problem(value); !problem.empty()) {
                error = fmt::format("waitfor: path {} is not a path pattern: {}", QuotedText(value), problem);
                return nullptr;
            }
        }
        filter.AddCondition(key, value);
    }
    return std::make_unique<WaitforCommand>(std::move(filter), timeout);
}

// Makes the parser for an input command without arguments. The lambda copies the name because the
// registry uses it after this function has returned; the 0 is a value that touchpad kinds ignore.
ScriptCommandRegistry::Parser Simple(std::string name, InputQueue::Kind kind) {
    return [name, kind](Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
        if (!NoArguments(name, args, error)) return nullptr;
        return std::make_unique<InputCommand>(kind, 0);
    };
}

std::unique_ptr<ScriptCommand> ParseSwipe(Args args, std::string& error) {
    if (!OneArgument("swipe", "up, down, left or right", args, error)) return nullptr;
    using Swipe = InputQueue::Swipe;
    // Needs no start value: each branch below either sets it or returns. The cast to int at the
    // end is undone in InputCommand::Step.
    Swipe direction;
    if (args[0] == "up") {
        direction = Swipe::Up;
    } else if (args[0] == "down") {
        direction = Swipe::Down;
    } else if (args[0] == "left") {
        direction = Swipe::Left;
    } else if (args[0] == "right") {
        direction = Swipe::Right;
    } else {
        error = fmt::format("swipe: {} is not up, down, left or right", QuotedText(args[0]));
        return nullptr;
    }
    return std::make_unique<InputCommand>(InputQueue::Kind::Swipe, static_cast<int>(direction));
}

std::unique_ptr<ScriptCommand> ParseKey(Args args, std::string& error) {
    if (!OneArgument("key", "a key name", args, error)) return nullptr;
    // The name is resolved to an index now, so an unknown key stops the script before it runs.
    const auto index = Keyboard::KeyIndex(args[0]);
    if (!index) {
        error = fmt::format("key: {} is not a key name (A-Z, 0-9, Space, Return, Escape, F1-F12, ...)",
                            QuotedText(args[0]));
        return nullptr;
    }
    return std::make_unique<InputCommand>(InputQueue::Kind::Key, *index);
}

}  // namespace

void BuiltinScriptCommands::RegisterAll(ScriptCommandRegistry& registry) {
    registry.Register("wait", &ParseWait);
    registry.Register("frames", &ParseFrames);
    registry.Register("dt", &ParseDt);
    registry.Register("waitfor", &ParseWaitfor);
    registry.Register("down", Simple("down", InputQueue::Kind::TouchpadDown));
    registry.Register("up", Simple("up", InputQueue::Kind::TouchpadUp));
    registry.Register("tap", [](Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
        if (!NoArguments("tap", args, error)) return nullptr;
        return std::make_unique<TapCommand>();
    });
    registry.Register("swipe", &ParseSwipe);
    registry.Register("key", &ParseKey);
    registry.Register("device", [](Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
        // InputDevices::FromName decides which words are accepted; the lists in these two messages
        // are written by hand and have to follow it.
        if (!OneArgument("device", "touchpad, desktop, gamepad, controllers or viewer", args, error)) return nullptr;
        const std::optional<InputDevice> device = InputDevices::FromName(args[0]);
        if (!device) {
            error = fmt::format("device: {} is not touchpad, desktop, gamepad, controllers or viewer",
                                QuotedText(args[0]));
            return nullptr;
        }
        return std::make_unique<DeviceCommand>(*device);
    });
    registry.Register("quit", [](Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
        if (!NoArguments("quit", args, error)) return nullptr;
        return std::make_unique<QuitCommand>();
    });
    GazeLook::RegisterCommands(registry);
}

}  // namespace platform
