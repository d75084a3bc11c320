// A scenario script, read and checked as a whole.
//
// One command per line; blank lines are skipped; '#' at the start of a word
// begins a comment that runs to the end of the line ('#' inside a word, as in
// "Zombie#3", is part of the word). A word may hold spaces inside double
// quotes, text="Floor 3", with \" and \\ as escapes. Every error names the
// file and the line: "level.txt:4: swipe: "upward" is not up, down, left or
// right". A UTF-8 byte order mark before the first line is skipped.
//
// A recording (a script whose first line begins with c_RecordingSignature)
// that ends inside a line, because the recording process was killed in the
// middle of a write, is read up to its last whole line, with a warning.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/script_command.h"
#include "platform/app/script_command_registry.h"

namespace platform {

class Script {
public:
    static constexpr std::string_view c_RecordingSignature = "# recording of elevator-siege";

    // Throws DataError on the first bad line.
    static Script Parse(std::string_view text, std::string fileName,
                        const ScriptCommandRegistry& registry = ScriptCommandRegistry::Default());
    // Reads FILE, or standard input for "-"; throws DataError when it cannot
    // be read or has a bad line.
    static Script Load(const std::string& file,
                       const ScriptCommandRegistry& registry = ScriptCommandRegistry::Default());
    // The text of FILE, or of standard input for "-"; throws DataError naming
    // it when it cannot be read (a folder, a closed standard input).
    static std::string ReadText(const std::string& file);
    // How messages name FILE: "<stdin>" for "-".
    static std::string DisplayName(const std::string& file);

    // Splits a line into words; false with `error` set on an open quote.
    static bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error);

    const std::string& FileName() const { return m_FileName; }
    std::size_t Size() const { return m_Commands.size(); }
    ScriptCommand& At(std::size_t index) const { return *m_Commands[index]; }

private:
    std::string m_FileName;
    std::vector<std::unique_ptr<ScriptCommand>> m_Commands;
};

}  // namespace platform
