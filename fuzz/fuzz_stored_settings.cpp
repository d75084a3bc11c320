// The stored-settings file: any text either reads or fails with a DataError
// naming the file. What reads is split into kept and ignored members, and the
// kept ones survive being written and read back.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "platform/data/data_error.h"
#include "platform/data/stored_settings.h"

namespace {
constexpr std::string_view c_File = "settings.json";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    using platform::StoredSettings;
    try {
        const StoredSettings::FileContents contents = StoredSettings::ParseFile(c_File, text);
        for (const std::string& key : contents.ignored)
            fuzz::Require(!contents.values.contains(key), "kept or ignored", key);
        for (const std::string& key : contents.repeated)
            fuzz::Require(contents.values.contains(key) !=
                              (std::find(contents.ignored.begin(), contents.ignored.end(), key) !=
                               contents.ignored.end()),
                          "a repeated name is kept or ignored", key);

        // The file as a flush writes it.
        nlohmann::ordered_json document = nlohmann::ordered_json::object();
        for (const auto& [key, value] : contents.values)
            document[key] = value;
        const StoredSettings::FileContents again = StoredSettings::ParseFile(
            c_File, document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        fuzz::Require(again.values == contents.values && again.ignored.empty(), "round trip", text);
    } catch (const platform::DataError& e) {
        fuzz::Require(fuzz::StartsWith(e.what(), c_File), "error names the file", e.what());
    }
    return 0;
}
