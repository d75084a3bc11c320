/*
 * Turns script text into a list of checked commands, or throws on the first line that does not
 * hold up. Load fetches the text and hands it to Parse, which cuts it into lines, has SplitWords
 * break each into words, and gives the words after the first to the parser registered under that
 * first word. Each command keeps its line number, so that failures while running can name it too.
 */
#include "platform/app/script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/core/log.h"
#include "platform/data/data_error.h"

namespace platform {
namespace {

bool IsSpace(char c) {
    // '\r' counts as a space because files are opened in binary mode, where Windows line ends keep
    // it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// Quotes may open anywhere in a word and are dropped from it: text="Floor 3" gives the single word
// text=Floor 3, and "" gives an empty word. On an open quote `words` holds just the words finished
// before it.
bool Script::SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        // Tested only where a word starts, so a quoted "#1" is a word and no comment.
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
                // A backslash before any other character is kept as it is.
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

Script Script::Parse(std::string_view text, std::string fileName, const ScriptCommandRegistry& registry) {
    Script script;
    script.m_FileName = std::move(fileName);
    // Example: `key F10` cut after the 1 would replay as `key F1`. Without any newline nothing is
    // left, and the script has no commands.
    if (text.starts_with(c_RecordingSignature) && !text.ends_with('\n')) {
        // A half-written last line could read as a different command.
        const std::size_t lastWhole = text.rfind('\n');
        const std::string_view whole =
            lastWhole == std::string_view::npos ? std::string_view() : text.substr(0, lastWhole + 1);
        const auto lines = static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
        Log::Warning(fmt::format("{}:{}: the recording ends inside this line; it is replayed up to line {}",
                                 script.m_FileName, lines + 1, lines));
        text = whole;
    }
    std::vector<std::string> words;
    std::string error;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        // Throws and never returns, so the code after each call may rely on the check having
        // passed.
        auto fail = [&](const std::string& message) {
            throw DataError(fmt::format("{}:{}: {}", script.m_FileName, lineNumber, message));
        };
        if (!SplitWords(line, words, error)) fail(error);
        if (words.empty()) continue;
        const ScriptCommandRegistry::Parser* parser = registry.Find(words[0]);
        if (!parser) fail(fmt::format("unknown command \"{}\"", words[0]));
        error.clear();
        std::unique_ptr<ScriptCommand> command =
            (*parser)(ScriptCommandRegistry::Args(words).subspan(1), error);
        if (!command) fail(error.empty() ? fmt::format("{}: bad arguments", words[0]) : error);
        command->SetLine(lineNumber);
        script.m_Commands.push_back(std::move(command));
    }
    return script;
}

Script Script::Load(const std::string& file, const ScriptCommandRegistry& registry) {
    std::string text;
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) throw DataError("cannot read the script from standard input");
        return Parse(text, "<stdin>", registry);
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(fmt::format("cannot read the script {}: {}", file, std::strerror(errno)));
    std::ostringstream buffer;
    // An empty file sets the fail bit on `buffer`, not on `in`, so it is no error and gives a
    // script without commands.
    buffer << in.rdbuf();
    if (in.bad()) throw DataError(fmt::format("cannot read the script {}", file));
    return Parse(buffer.str(), file, registry);
}

}  // namespace platform
