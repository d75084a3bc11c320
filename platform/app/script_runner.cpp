/*
 * Steps through a script's commands in order, handing control back whenever a frame must pass or
 * the run should end. m_Index and m_Begun hold the place between calls. The script is held by
 * reference and must outlive the runner.
 */
#include "platform/app/script_runner.h"

#include <fmt/format.h>

#include "platform/app/trace.h"

namespace platform {

ScriptRunner::ScriptRunner(const Script& script, InputQueue& input) : m_Script(script), m_Context(input) {
    Trace::SetRecording(true);
    // The cursor starts at the start of the run: events traced before the
    // script began (the first scene, say) can still be waited for.
    m_Context.cursor = Trace::RecordBase();
}

ScriptRunner::~ScriptRunner() {
    Trace::SetRecording(false);
}

std::string ScriptRunner::Position() const {
    if (m_Script.Size() == 0) return m_Script.FileName();
    // Past the end the index is held at the last command.
    const std::size_t index = m_Index < m_Script.Size() ? m_Index : m_Script.Size() - 1;
    return fmt::format("{}:{}", m_Script.FileName(), m_Script.At(index).Line());
}

ScriptRunner::State ScriptRunner::Advance() {
    while (m_Index < m_Script.Size()) {
        ScriptCommand& command = m_Script.At(m_Index);
        if (!m_Begun) {
            command.Begin(m_Context);
            m_Begun = true;
        }
        switch (command.Step(m_Context)) {
            case ScriptCommand::Status::NextFrame:
                // m_Begun stays true, so the next call steps the same command without beginning it
                // again.
                return State::NeedsFrame;
            case ScriptCommand::Status::Done:
                ++m_Index;
                m_Begun = false;
                break;
            case ScriptCommand::Status::Failed:
                m_Failure = fmt::format("{}:{}: {}", m_Script.FileName(), command.Line(), m_Context.failure);
                // The index is not moved, so Position still names the failed command.
                return State::Failed;
            case ScriptCommand::Status::Quit:
                ++m_Index;
                m_Begun = false;
                return State::Quit;
        }
    }
    return State::Finished;
}

}  // namespace platform
