// Runs a scenario script against the frame loop.
//
// Advance() runs commands until one needs a frame to pass, the script ends,
// a command fails or says quit; the caller then runs a frame (or ends the run)
// and calls Advance() again. Commands are read from the script as they come
// (Script::Reader), so a long script plays in the memory of a short one.
//
// While the runner exists the trace keeps its events in memory, but only
// until the runner has looked at them, at every Advance: a command that
// waits for an event (`waitfor`) matches the first one traced after the one
// that the previous such command matched, however long before the command
// itself runs. The runner therefore reads ahead in the script for the next
// such command whose event is still to come, and remembers of each event
// only whether it was the one that command looks for: nothing that no
// command can still match is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/script.h"

namespace platform {

class ScriptRunner {
public:
    enum class State { NeedsFrame, Finished, Failed, Quit };

    ScriptRunner(const Script& script, InputQueue& input);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    State Advance();

    // After Failed: "file:line: what went wrong".
    const std::string& Failure() const { return m_Failure; }
    // "file:line" of the command that runs now (the last one after the end).
    std::string Position() const;

    // The frame time the script set with `dt`, if it did.
    const std::optional<double>& FrameTime() const { return m_Context.frameTime; }
    void SetControls(PlayControls* controls) { m_Context.controls = controls; }

private:
    // Looks at the events traced since the last call, then lets the trace
    // forget them.
    void Digest();

    const Script& m_Script;
    ScriptContext m_Context;
    Script::Reader m_Commands;
    std::unique_ptr<ScriptCommand> m_Command;  // the one that runs now
    bool m_Begun = false;
    bool m_Ended = false;
    int m_Line = 0;  // of the command that runs now, or ran last
    std::string m_Failure;

    // The commands that await an event, numbered in the order of the script.
    Script::Reader m_Ahead;
    std::unique_ptr<ScriptCommand> m_NextAwaiting;  // the first whose event has not come yet
    bool m_AheadRead = false;                       // no more after it
    std::uint64_t m_AwaitingFound = 0;              // how many of them have found their event
    std::uint64_t m_AwaitingBegun = 0;              // how many of them have begun
    std::uint64_t m_Awaiting = 0;                   // the number of the one that runs now
    std::uint64_t m_Digested = 0;                   // the trace's events looked at, by absolute number
};

}  // namespace platform
