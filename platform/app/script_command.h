// One command of a scenario script, and what commands act on.
//
// The script runner begins a command, then steps it before every frame until
// it is done: a command that needs frames to pass (wait, frames, waitfor, the
// frame inside tap) answers NextFrame and is stepped again after the frame.
// Commands are made once, when the script is read and checked, so a bad
// argument is found before the first frame.
#pragma once

#include <optional>
#include <string>

#include "platform/device/input_queue.h"

namespace platform {

class PlayControls;
class TraceFilter;

struct ScriptContext {
    explicit ScriptContext(InputQueue& queue) : input(queue) {}

    InputQueue& input;
    // For a command that awaits a trace event (Awaits), set before each step:
    // whether its event has been traced, after the one that the previous
    // such command found (or since the start of the run).
    bool awaitedFound = false;
    // Set by a command that fails: what went wrong, without file and line.
    std::string failure;
    // The frame time `dt` asked for; nothing until it does.
    std::optional<double> frameTime;
    // Offered every `key` first (the pause, the look preferences); null for none.
    PlayControls* controls = nullptr;
};

class ScriptCommand {
public:
    enum class Status { Done, NextFrame, Failed, Quit };

    virtual ~ScriptCommand() = default;

    virtual void Begin(ScriptContext& /*context*/) {}
    virtual Status Step(ScriptContext& context) = 0;
    // The trace event the command waits for, if it does (`waitfor`): the
    // runner looks for it from the moment the command before it of this kind
    // found its own, so that no event is missed between commands.
    virtual const TraceFilter* Awaits() const { return nullptr; }

    int Line() const { return m_Line; }
    void SetLine(int line) { m_Line = line; }

private:
    int m_Line = 0;
};

}  // namespace platform
