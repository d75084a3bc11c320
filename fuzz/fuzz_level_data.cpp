// Floor scripts: any text either reads or fails with a DataError that names
// the script; a script that reads keeps every action it listed.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "game/floors/level_data.h"
#include "platform/data/data_error.h"

namespace {
constexpr std::string_view c_Resource = "Level/level_fuzz";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    try {
        const LevelData level = LevelData::Parse(c_Resource, text);
        // What parsed once parses again, and the action list is the document's.
        const auto document = nlohmann::json::parse(text.begin(), text.end());
        fuzz::Require(level.actions.size() == document.at("actions").size(), "action count", text);
    } catch (const platform::DataError& e) {
        fuzz::Require(fuzz::StartsWith(e.what(), c_Resource), "error names the script", e.what());
    }
    return 0;
}
