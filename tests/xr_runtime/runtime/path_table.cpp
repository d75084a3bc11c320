/*
 * Numbers strings from 1 in the order they are first interned, leaving 0 for XR_NULL_PATH; entries
 * are not removed, so a path's value keeps its meaning.
 */
#include "path_table.h"

namespace xr_runtime {

XrPath PathTable::Intern(std::string_view text) {
    if (const std::optional<XrPath> known = Lookup(text)) return *known;
    m_Strings.emplace_back(text);
    const XrPath path = m_Strings.size();
    // The map keeps its own copy of the string, so growth of the vector does not disturb its keys.
    m_Paths.emplace(m_Strings.back(), path);
    return path;
}

const std::string* PathTable::Find(XrPath path) const {
    if (path == XR_NULL_PATH || path > m_Strings.size()) return nullptr;
    return &m_Strings[path - 1];
}

std::optional<XrPath> PathTable::Lookup(std::string_view text) const {
    const auto it = m_Paths.find(std::string(text));
    if (it == m_Paths.end()) return std::nullopt;
    return it->second;
}

}  // namespace xr_runtime
