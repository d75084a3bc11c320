/*
 * Reads a script a chunk at a time and turns its lines into commands. Check goes through the text
 * once, parsing each line to find errors before anything runs, and keeps only a count, a
 * recording's opening comments and the offsets of two ranges. Commands and AwaitingCommands then
 * give a Reader over one of those ranges, which parses its lines anew as they are asked for. Both
 * passes split lines with the same Lines helper. A script stores the registry's address, so the
 * registry must outlive it.
 */
#include "platform/app/script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/quoted_text.h"
#include "platform/data/data_error.h"

namespace platform {
namespace {

constexpr std::string_view c_ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* c_StdinName = "<stdin>";
// Stands for an end not yet known; Lines::Next replaces it with the real offset when the source
// runs out.
constexpr std::uint64_t c_ToTheEnd = ~std::uint64_t{0};
constexpr std::size_t c_ChunkBytes = std::size_t{1} << 16;

// Counting '\r' as a space lets lines that end in "\r\n" parse like the others.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Whether a first line is a recording's, also one that the file ends inside
// before its signature was whole.
bool IsRecordingStart(std::string_view line, bool whole) {
    if (line.starts_with(Script::c_RecordingSignature)) return true;
    // "# r": no comment of a hand-written script begins so by chance.
    constexpr std::size_t c_Distinct = 3;
    // A file that holds just "# rec" with no end of line counts as a cut recording; the same text
    // with an end of line is an ordinary comment.
    return !whole && line.size() >= c_Distinct && Script::c_RecordingSignature.starts_with(line);
}

// One line of a script as a command: null for a blank or comment line;
// DataError naming the file and the line for a bad one.
std::unique_ptr<ScriptCommand> ParseLine(std::string_view line, int lineNumber, const std::string& file,
                                         const ScriptCommandRegistry& registry,
                                         std::vector<std::string>& words) {
    std::string error;
    // It always throws, so the code after a failed test can rely on that test, as when the parser
    // pointer is used below.
    const auto fail = [&](const std::string& message) {
        throw DataError(fmt::format("{}:{}: {}", file, lineNumber, message));
    };
    if (!Script::SplitWords(line, words, error)) fail(error);
    if (words.empty()) return nullptr;
    const ScriptCommandRegistry::Parser* parser = registry.Find(words[0]);
    if (!parser) fail(fmt::format("unknown command {}", QuotedText(words[0])));
    // Starts empty, so that afterwards a text here can only be the parser's own message.
    error.clear();
    std::unique_ptr<ScriptCommand> command = (*parser)(ScriptCommandRegistry::Args(words).subspan(1), error);
    if (!command) fail(error.empty() ? fmt::format("{}: bad arguments", EscapedText(words[0])) : error);
    command->SetLine(lineNumber);
    return command;
}

}  // namespace

// The lines of a script between two offsets, read a chunk at a time.
struct Script::Reader::Lines {
    // Starts one line back, because Next counts a line before reading it. The source is held by
    // reference and must outlive this object.
    Lines(const ScriptSource& from, std::string fileName, std::uint64_t begin, std::uint64_t until,
          int firstLine)
        : source(from), file(std::move(fileName)), position(begin), end(until), line(firstLine - 1) {
        chunk.resize(c_ChunkBytes);
    }

    // The next line without its end of line, valid until the next call;
    // `whole` says whether it had one. False after the last line.
    bool Next(std::string_view& text, bool& whole) {
        if (position >= end) return false;
        start = position;
        ++line;
        spanning.clear();
        bool spans = false;
        for (;;) {
            if (used == filled) {
                const auto want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(c_ChunkBytes, end - position));
                filled = source.ReadAt(position, chunk.data(), want);
                used = 0;
                if (filled == 0) {
                    if (end != c_ToTheEnd)
                        throw DataError(fmt::format(
                            "{}:{}: the script ends here now; it was changed after it was checked", file,
                            line));
                    end = position;
                    // Nothing follows the last end of line, so "a\n" is one line and not one line
                    // plus an empty one.
                    if (position == start) return false;
                    text = spanning;
                    whole = false;
                    return true;
                }
            }
            const char* from = chunk.data() + used;
            const auto* newline = static_cast<const char*>(std::memchr(from, '\n', filled - used));
            const std::size_t length = newline ? static_cast<std::size_t>(newline - from) : filled - used;
            // Tested before the text is added, so the joined line never grows past the limit.
            if (spanning.size() + length > Script::c_MaxLineBytes)
                throw DataError(fmt::format("{}:{}: the line is longer than {} MiB", file, line,
                                            Script::c_MaxLineBytes >> 20));
            const std::size_t taken = length + (newline ? 1 : 0);
            used += taken;
            position += taken;
            // A line inside one chunk is returned as a view into it, without a copy. One that
            // crosses a boundary is gathered in `spanning`: with 10 bytes at the end of one chunk
            // and 5 before the newline in the next, two appends give the 15 bytes.
            if (!newline || spans) {
                spanning.append(from, length);
                spans = true;
                if (!newline) continue;
                text = spanning;
            } else {
                text = std::string_view(from, length);
            }
            whole = true;
            return true;
        }
    }

    const ScriptSource& source;
    std::string file;
    std::uint64_t position;
    std::uint64_t end;
    int line;
    std::uint64_t start = 0;  // where the line last read begins
    std::vector<char> chunk;
    std::size_t used = 0;
    std::size_t filled = 0;
    std::string spanning;  // a line that runs over the end of a chunk
};

// Splits at spaces, with quotes to keep spaces inside a word. A quoted part joins what touches it,
// so a"b c"d is the single word ab cd, and "" is an empty word. On failure `words` keeps those
// finished before the open quote.
bool Script::SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        // A '#' starts a comment only where a word would begin; in a#b it is part of the word.
        if (i == line.size() || line[i] == '#') break;
        std::string word;
        while (i < line.size() && !IsSpace(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes only a quote or another backslash; before any other
                // character it stays, so "C:\dir" keeps its own.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "a quote is not closed";
                return false;
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

// The reader keeps the script's address, so the script must stay in place and alive while it is
// read.
Script::Reader::Reader(const Script& script, std::uint64_t begin, std::uint64_t end, int firstLine)
    : m_Script(&script),
      m_Lines(std::make_unique<Lines>(*script.m_Source, script.m_FileName, begin, end, firstLine)) {}

// The moves and the destructor are defined here, where Lines is a complete type, as its unique_ptr
// requires.
Script::Reader::Reader(Reader&&) noexcept = default;
Script::Reader& Script::Reader::operator=(Reader&&) noexcept = default;
Script::Reader::~Reader() = default;

// Skips blank and comment lines, so null means the end of the range; a bad line throws DataError.
std::unique_ptr<ScriptCommand> Script::Reader::Next() {
    std::string_view line;
    bool whole = true;
    while (m_Lines->Next(line, whole)) {
        if (auto command =
                ParseLine(line, m_Lines->line, m_Script->m_FileName, *m_Script->m_Registry, m_Words))
            return command;
    }
    return nullptr;
}

Script::Reader Script::Commands() const {
    return Reader(*this, m_Commands.begin, m_Commands.end, m_Commands.firstLine);
}

// The range runs from the first awaiting command to the last and includes whatever lies between,
// so callers also get commands that do not await. With none its end is 0, and the reader gives
// nothing.
Script::Reader Script::AwaitingCommands() const {
    return Reader(*this, m_Awaiting.begin, m_Awaiting.end, m_Awaiting.firstLine);
}

Script Script::Check(ScriptSource source, const ScriptCommandRegistry& registry) {
    Script script;
    // The name is taken before the source is moved away.
    script.m_FileName = source.Name();
    // Shared ownership keeps the source at one address when the script itself is moved, which the
    // references in Lines depend on.
    script.m_Source = std::make_shared<const ScriptSource>(std::move(source));
    script.m_Registry = &registry;

    // Editors that save UTF-8 with a byte order mark put it before the first line.
    char head[c_ByteOrderMark.size()] = {};
    const std::size_t headSize = script.m_Source->ReadAt(0, head, sizeof head);
    if (std::string_view(head, headSize) == c_ByteOrderMark) script.m_Commands.begin = c_ByteOrderMark.size();

    Reader::Lines lines(*script.m_Source, script.m_FileName, script.m_Commands.begin, c_ToTheEnd, 1);
    std::vector<std::string> words;
    std::string_view line;
    bool whole = true;
    bool inHeader = true;
    while (lines.Next(line, whole)) {
        if (lines.line == 1) script.m_Recording = IsRecordingStart(line, whole);
        if (!whole && script.m_Recording) {
            // A half-written last line could read as a different command.
            const int before = lines.line - 1;
            Log::Warning(
                before == 0
                    ? fmt::format("{}:1: the recording ends inside this line; nothing of it is replayed",
                                  script.m_FileName)
                    : fmt::format("{}:{}: the recording ends inside this line; it is replayed up to line {}",
                                  script.m_FileName, lines.line, before));
            // Moves the end back to where the cut line begins, so Commands will not reach it
            // either.
            lines.end = lines.start;
            break;
        }
        if (script.m_Recording && inHeader) {
            // Once false it stays false: only the unbroken run of comments at the top is
            // collected, and no more than the line limit in total.
            inHeader = line.starts_with('#') && script.m_Header.size() + line.size() < c_MaxLineBytes;
            if (inHeader) {
                script.m_Header.append(line);
                script.m_Header += '\n';
            }
        }
        const std::unique_ptr<ScriptCommand> command =
            ParseLine(line, lines.line, script.m_FileName, registry, words);
        if (!command) continue;
        ++script.m_Size;
        if (command->Awaits()) {
            if (script.m_Awaiting.end == 0) {
                script.m_Awaiting.begin = lines.start;
                script.m_Awaiting.firstLine = lines.line;
            }
            script.m_Awaiting.end = lines.position;
        }
    }
    // By now this is a real offset: the end of the source, or the start of a cut line.
    script.m_Commands.end = lines.end;
    return script;
}

Script Script::Parse(std::string_view text, std::string fileName, const ScriptCommandRegistry& registry) {
    return Check(ScriptSource::FromText(std::string(text), std::move(fileName)), registry);
}

Script Script::Load(const std::string& file, const ScriptCommandRegistry& registry) {
    return Check(ScriptSource::Open(file), registry);
}

std::string Script::DisplayName(const std::string& file) {
    return file == "-" ? c_StdinName : file;
}

}  // namespace platform
