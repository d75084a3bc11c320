// The bytes of a scenario script, to be read from any offset as often as
// needed: the script is checked whole before the first frame and then played
// as it is read, so that not even a recording of hours lies in memory.
//
// A regular file is read where it lies, by offset. Anything that can be read
// only once (standard input from a pipe or a terminal, a FIFO) is read to its
// end when the source is opened, as the script's text always was, and kept
// in an unnamed temporary file ($TMPDIR, else /tmp) that goes with the
// source; only when no temporary file can be made is it kept in memory.
// Text handed over in memory (tests, fuzzing) is read from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class ScriptSource {
public:
    // Opens FILE, or standard input for "-"; throws DataError naming it when
    // it cannot be read (missing, a folder, a closed standard input).
    static ScriptSource Open(const std::string& file);
    static ScriptSource FromText(std::string text, std::string name);

    ScriptSource(ScriptSource&&) noexcept;
    ScriptSource& operator=(ScriptSource&&) noexcept;
    ~ScriptSource();

    // How messages name the script: the path, or "<stdin>".
    const std::string& Name() const { return m_Name; }

    // Up to `size` bytes from `offset` on; 0 at the end. Throws DataError
    // naming the script when it cannot be read.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

private:
    ScriptSource() = default;

    std::string m_Name;
    int m_Fd = -1;
    bool m_OwnsFd = false;
    // Where the script starts in the file (standard input redirected from a
    // file may stand past its start).
    std::uint64_t m_Start = 0;
    std::string m_Text;  // when held in memory
};

}  // namespace platform
