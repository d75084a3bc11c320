// The files a run writes because its command line asks for them: the trace,
// the recording, the measurements, and any output a later flag adds.
//
// They all go through this one mechanism. A new output joins it in one
// place, the list of output flags in app.cpp (OutputFlags): its flag, the
// path the command line gave and how messages name it ("the trace"). The
// writer then takes its RunOutput by flag (Find) and writes to File(). From
// that entry the output gets:
// - Protection. Before anything is opened, no output may name the script, a
//   file of the data folder's own bookkeeping (the stored settings, their
//   backup, their temporary files, the copies moved aside, the lock) or
//   another output, however it is spelled (OutputPaths): exit 2, and nothing
//   has been written.
// - One opening. Each output is opened once, after the data folder is locked
//   and before the first frame, and stays open to the end of the run. A
//   regular file (or a new one) is created or truncated. Anything else (a
//   FIFO, a terminal, /dev/null; "-" is standard output) is a stream: written
//   in order, never reopened, never seeked (IsStream). An output that cannot
//   be opened stops the start (exit 2, the message names the flag).
// - Failure handling. A writer whose write failed calls Fail with the errno:
//   the output says so once, as a warning naming it, takes no more writes
//   (File() is null from then on), and the run ends with status 3 (it ended
//   cleanly, but an output was not written whole). Whether the run goes on
//   is the writer's business: a trace that cannot be written ends it, a
//   recording that cannot stops recording. Close at the end flushes what is
//   buffered and treats a failure there alike.
// An output whose writer must open the file itself, once and at its own
// time (a video needs a graphics device first, and seeks and reserves room
// in its file), is added as opened by its writer: it is protected like the
// rest, RunOutputs never opens it, and its writer, which warns of its own
// failures, marks it failed (MarkFailed) for the exit status.
#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/output_paths.h"

namespace platform {

class RunOutput {
public:
    enum class Opening { ByRun, ByWriter };

    RunOutput(std::string flag, std::string what, std::string path, Opening opening = Opening::ByRun);
    ~RunOutput();
    RunOutput(const RunOutput&) = delete;
    RunOutput& operator=(const RunOutput&) = delete;

    const std::string& Flag() const { return m_Flag; }
    const std::string& Path() const { return m_Path; }
    // For messages: "the trace t.jsonl", "the trace to standard output".
    std::string Describe() const;

    // Opens the file (see the banner); false with `error` naming it.
    bool Open(std::string& error);
    // Null before Open, after a failure and after Close.
    std::FILE* File() const { return m_File; }
    // Buffers writes in `bytes` of the output's own until a flush; before
    // the first write.
    void SetBuffer(std::size_t bytes);
    bool IsStream() const { return m_Stream; }

    // A write failed with `error` (an errno): one warning, "cannot write
    // {Describe()}: {reason}{consequence}", and no more writes.
    void Fail(int error, std::string_view consequence = {});
    // A writer that opens its own file and has warned of its failure already.
    void MarkFailed() {
        if (m_Error == 0) m_Error = EIO;
    }
    bool Failed() const { return m_Error != 0; }
    int Error() const { return m_Error; }

    // Flushes and closes (standard output is only flushed); a failure there
    // is a Fail.
    void Close();

private:
    std::string m_Flag;
    std::string m_What;
    std::string m_Path;
    std::FILE* m_File = nullptr;
    std::vector<char> m_Buffer;  // outlives the file, which writes through it
    bool m_Stream = false;
    bool m_Owned = false;
    Opening m_Opening;
    int m_Error = 0;
};

class RunOutputs {
public:
    // Declares an output; no path is an output the run does not have.
    void Add(std::string flag, std::string what, const std::optional<std::string>& path,
             RunOutput::Opening opening = RunOutput::Opening::ByRun);

    // The first output that names a kept file or another output, as a
    // message naming the flag; empty when all are distinct.
    std::string Check(std::span<const OutputPaths::Named> kept) const;
    // Opens every output in the order they were added; the first error, or
    // empty. Outputs already opened stay open (they are closed with the rest).
    std::string Open();

    // The output of `flag`, or null when the run has none.
    RunOutput* Find(std::string_view flag) const;

    // Closes every output (see RunOutput::Close).
    void Close();
    // Whether any output was not written whole: the run's exit status is 3.
    bool AnyFailed() const;

private:
    std::vector<std::unique_ptr<RunOutput>> m_Outputs;
};

}  // namespace platform
