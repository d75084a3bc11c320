// Runs a scenario script against the frame loop.
//
// Advance() runs commands until one needs a frame to pass, the script ends,
// a command fails or says quit; the caller then runs a frame (or ends the run)
// and calls Advance() again. While the runner exists, the trace keeps events
// in memory so that `waitfor` can find them; events before the cursor are
// dropped as the cursor moves on.
#pragma once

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
    const Script& m_Script;
    ScriptContext m_Context;
    std::size_t m_Index = 0;
    bool m_Begun = false;
    std::string m_Failure;
};

}  // namespace platform
