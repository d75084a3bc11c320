// The two master-file harnesses differ only in the file they read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/data/data_error.h"

namespace fuzz {

// Parses `text` with `parse` and runs the layout check over the result for a
// few catalogue sizes, among them none and one that no file fills. Every
// error and every problem must name the file.
template <class Parse, class Check>
void FuzzMasterFile(std::string_view resource, std::string_view text, Parse parse, Check check) {
    try {
        const auto data = parse(resource, text);
        for (const int weaponCount : {-1, 0, 1, 3, 1000}) {
            const std::vector<std::string> problems = check(resource, data, weaponCount);
            for (const std::string& problem : problems)
                Require(StartsWith(problem, resource), "problem names the file", problem);
        }
    } catch (const platform::DataError& e) {
        Require(StartsWith(e.what(), resource), "error names the file", e.what());
    }
}

}  // namespace fuzz
