// Scenario scripts: any text either reads or fails with a DataError naming
// the file and a line of it; a script that reads has no more commands than
// lines.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/app/script.h"
#include "platform/data/data_error.h"

namespace {
const std::string c_File = "fuzz.es";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    try {
        const platform::Script script = platform::Script::Parse(text, c_File);
        fuzz::Require(script.Size() <= lines, "one command a line at most", text);
    } catch (const platform::DataError& e) {
        const std::string_view message = e.what();
        fuzz::Require(fuzz::StartsWith(message, c_File + ":"), "error names the file", message);
        const std::string_view rest = message.substr(c_File.size() + 1);
        const std::size_t digits = rest.find_first_not_of("0123456789");
        fuzz::Require(digits > 0 && digits != std::string_view::npos && rest[digits] == ':',
                      "error names the line", message);
        fuzz::Require(std::stoul(std::string(rest.substr(0, digits))) <= lines, "line within the text",
                      message);
    }
    return 0;
}
