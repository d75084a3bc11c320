// The instance's path atoms: one XrPath per distinct well-formed path string,
// stable for the instance's life.
#pragma once

#include <openxr/openxr.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xr_runtime {

class PathTable {
public:
    // The path of a string the caller has checked to be well formed.
    XrPath Intern(std::string_view text);
    // The string of a path, or null when the instance never made it.
    const std::string* Find(XrPath path) const;
    // The path of a string made earlier, without making one.
    std::optional<XrPath> Lookup(std::string_view text) const;

private:
    std::vector<std::string> m_Strings;  // path value - 1
    std::unordered_map<std::string, XrPath> m_Paths;
};

}  // namespace xr_runtime
