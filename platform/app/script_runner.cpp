/*
 * Plays a script with two readers over the same commands: one makes the commands that run, the
 * other goes ahead to those that await an event. Digest feeds traced records to the command looked
 * ahead to and counts the matches; Advance compares that count with the number of the awaiting
 * command it is running. Both readers meet awaiting commands in script order, so the count is all
 * they need to share.
 */
#include "platform/app/script_runner.h"

#include <fmt/format.h>

#include "platform/app/trace.h"
#include "platform/app/trace_filter.h"
#include "platform/data/data_error.h"

namespace platform {

ScriptRunner::ScriptRunner(const Script& script, InputQueue& input)
    : m_Script(script), m_Context(input), m_Commands(script.Commands()), m_Ahead(script.AwaitingCommands()) {
    Trace::SetRecording(true);
    // From the start of the run: events traced before the script began (the
    // first scene, say) can still be waited for.
    m_Digested = Trace::RecordBase();
}

ScriptRunner::~ScriptRunner() {
    Trace::SetRecording(false);
}

std::string ScriptRunner::Position() const {
    // No command has been read yet, so there is no line to name.
    if (m_Line == 0) return m_Script.FileName();
    return fmt::format("{}:{}", m_Script.FileName(), m_Line);
}

void ScriptRunner::Digest() {
    const std::vector<TraceRecord>& records = Trace::Records();
    const std::uint64_t base = Trace::RecordBase();
    // Turns the absolute number into an index: with 12 looked at and a base of 10, the loop starts
    // at record 2.
    for (std::size_t i = m_Digested > base ? static_cast<std::size_t>(m_Digested - base) : 0;
         i < records.size(); ++i) {
        while (!m_NextAwaiting && !m_AheadRead) {
            m_NextAwaiting = m_Ahead.Next();
            if (!m_NextAwaiting) m_AheadRead = true;
            if (m_NextAwaiting && !m_NextAwaiting->Awaits()) m_NextAwaiting.reset();
        }
        if (!m_NextAwaiting) break;
        // One record serves one command at most: the next awaiting command is tried from the
        // following record on.
        if (m_NextAwaiting->Awaits()->Matches(records[i])) {
            ++m_AwaitingFound;
            m_NextAwaiting.reset();
        }
    }
    m_Digested = base + records.size();
    Trace::DropRecordsBefore(m_Digested);
}

ScriptRunner::State ScriptRunner::Advance() {
    try {
        Digest();
        for (;;) {
            if (!m_Command) {
                if (!m_Ended) m_Command = m_Commands.Next();
                if (!m_Command) {
                    // Kept, so that a later Advance answers Finished again without asking the
                    // reader for more.
                    m_Ended = true;
                    return State::Finished;
                }
                m_Line = m_Command->Line();
                m_Begun = false;
            }
            ScriptCommand& command = *m_Command;
            if (!m_Begun) {
                if (command.Awaits()) m_Awaiting = m_AwaitingBegun++;
                command.Begin(m_Context);
                m_Begun = true;
            }
            if (command.Awaits()) {
                // Events of this very Advance (a pause the script's key made) count too.
                Digest();
                // Numbers start at 0: the second awaiting command has number 1 and needs a count
                // of at least 2.
                m_Context.awaitedFound = m_AwaitingFound > m_Awaiting;
            }
            switch (command.Step(m_Context)) {
                case ScriptCommand::Status::NextFrame:
                    // The command stays in place with m_Begun set, so the next Advance steps it
                    // without a second Begin.
                    return State::NeedsFrame;
                case ScriptCommand::Status::Done:
                    m_Command.reset();
                    break;
                case ScriptCommand::Status::Failed:
                    m_Failure =
                        fmt::format("{}:{}: {}", m_Script.FileName(), command.Line(), m_Context.failure);
                    return State::Failed;
                case ScriptCommand::Status::Quit:
                    m_Command.reset();
                    return State::Quit;
            }
        }
    } catch (const DataError& e) {
        // The script was changed on the disk while it played.
        m_Failure = e.what();
        return State::Failed;
    }
}

}  // namespace platform
