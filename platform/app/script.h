// A scenario script: checked as a whole before it plays, then played as it
// is read a second time.
//
// One command per line; blank lines are skipped; '#' at the start of a word
// begins a comment that runs to the end of the line ('#' inside a word, as in
// "Zombie#3", is part of the word). A word may hold spaces inside double
// quotes, text="Floor 3", with \" and \\ as escapes. Every error names the
// file and the line: "level.txt:4: swipe: "upward" is not up, down, left or
// right". A UTF-8 byte order mark before the first line is skipped; a line
// longer than c_MaxLineBytes is an error.
//
// Check reads the script line by line and makes every command once, to find
// the first bad line before the first frame, and keeps none of them; the
// runner reads the commands again one at a time as it plays them (Reader).
// Neither holds more than a line and a command, so a recording of millions of
// frames checks and plays in the memory of a short one. Its source
// (ScriptSource) can be read twice, standard input included.
//
// A recording (a script whose first line begins with c_RecordingSignature)
// that ends inside a line, because the recording process was killed in the
// middle of a write, is read up to its last whole line, with a warning; one
// cut inside its first line plays nothing, with the same warning. Its opening
// comments are kept (Header), so that a replay can tell whether it starts
// where the recorded run did (RecordingHeader).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/script_command.h"
#include "platform/app/script_command_registry.h"
#include "platform/app/script_source.h"

namespace platform {

class Script {
public:
    static constexpr std::string_view c_RecordingSignature = "# recording of elevator-siege";
    static constexpr std::size_t c_MaxLineBytes = std::size_t{16} << 20;

    // Reads and checks `source` whole; throws DataError on the first bad line
    // or when it cannot be read.
    static Script Check(ScriptSource source,
                        const ScriptCommandRegistry& registry = ScriptCommandRegistry::Default());
    // The same for text in memory.
    static Script Parse(std::string_view text, std::string fileName,
                        const ScriptCommandRegistry& registry = ScriptCommandRegistry::Default());
    // Opens and checks FILE, or standard input for "-".
    static Script Load(const std::string& file,
                       const ScriptCommandRegistry& registry = ScriptCommandRegistry::Default());
    // How messages name FILE: "<stdin>" for "-".
    static std::string DisplayName(const std::string& file);

    // Splits a line into words; false with `error` set on an open quote.
    static bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error);

    const std::string& FileName() const { return m_FileName; }
    // The number of commands.
    std::size_t Size() const { return m_Size; }
    bool IsRecording() const { return m_Recording; }
    // A recording's opening comment lines, each with its '#' and its end of line.
    const std::string& Header() const { return m_Header; }

    // Makes the commands again, in order, as they are read.
    class Reader {
    public:
        Reader(Reader&&) noexcept;
        Reader& operator=(Reader&&) noexcept;
        ~Reader();
        // The next command, or null after the last. Throws DataError naming
        // the line when the script no longer reads as it did when checked
        // (it was changed while it played).
        std::unique_ptr<ScriptCommand> Next();

    private:
        friend class Script;
        struct Lines;
        Reader(const Script& script, std::uint64_t begin, std::uint64_t end, int firstLine);

        const Script* m_Script;
        std::unique_ptr<Lines> m_Lines;
        std::vector<std::string> m_Words;
    };
    Reader Commands() const;
    // The part of the script from the first command that awaits a trace
    // event to the last one: what the runner looks ahead in for them.
    Reader AwaitingCommands() const;

private:
    struct Span {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        int firstLine = 1;
    };

    std::shared_ptr<const ScriptSource> m_Source;
    const ScriptCommandRegistry* m_Registry = nullptr;
    std::string m_FileName;
    Span m_Commands;
    Span m_Awaiting;
    std::size_t m_Size = 0;
    bool m_Recording = false;
    std::string m_Header;
};

}  // namespace platform
