/*
 * Splits a pattern into names at the slashes and matches it against object paths by recursion, one
 * name at a time. Problem judges the text separately, because the constructor accepts malformed
 * patterns as they are. A default-made pattern has no names and matches nothing.
 */
#include "platform/app/path_pattern.h"

#include "platform/core/quoted_text.h"

namespace platform {

std::string PathPattern::Problem(std::string_view pattern) {
    if (pattern.empty()) return "an empty path";
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = pattern.find('/', start);
        const std::string_view name =
            pattern.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // After a trailing slash `start` equals the length, where substr still gives an empty
        // name, so "a/" is caught here too.
        if (name.empty()) return "a name between two slashes, or at either end, is empty";
        if (name.find('*') != std::string_view::npos && name != "*" && name != "**")
            return QuotedText(name) + " is neither a name nor * (one name) or ** (any number of names)";
        if (slash == std::string_view::npos) return {};
        start = slash + 1;
    }
}

PathPattern::PathPattern(std::string_view pattern) : m_Text(pattern) {
    std::size_t start = 0;
    // With `<=`, "a/" yields "a" and an empty name. Empty text likewise yields one empty name, so
    // such a pattern is not Empty(), unlike a default-made one.
    while (start <= pattern.size()) {
        const std::size_t slash = pattern.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? pattern.size() : slash;
        m_Names.emplace_back(pattern.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // A run of "**" means the same as one.
    for (std::size_t i = 1; i < m_Names.size();) {
        // `i` stays put after an erase, because the next name has moved into its place. Collapsing
        // the run spares MatchFrom from trying the same splits repeatedly.
        if (m_Names[i] == "**" && m_Names[i - 1] == "**") {
            m_Names.erase(m_Names.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool PathPattern::Matches(std::string_view path) const {
    if (m_Names.empty()) return false;
    return MatchFrom(0, path, !path.empty());
}

// `rest` holds the names not yet matched, joined by '/'; `hasNames` tells an
// empty rest apart from one empty name.
bool PathPattern::MatchFrom(std::size_t name, std::string_view rest, bool hasNames) const {
    // The pattern is used up, so the path must be as well: "A" does not match "A/B".
    if (name == m_Names.size()) return !hasNames;
    const std::string& want = m_Names[name];
    if (want == "**") {
        if (MatchFrom(name + 1, rest, hasNames)) return true;
        if (!hasNames) return false;
        const std::size_t slash = rest.find('/');
        // The last name is swallowed; what follows in the pattern must now match an empty rest.
        if (slash == std::string_view::npos) return MatchFrom(name, {}, false);
        return MatchFrom(name, rest.substr(slash + 1), true);
    }
    if (!hasNames) return false;
    const std::size_t slash = rest.find('/');
    const std::string_view head = rest.substr(0, slash);
    // Names are compared whole and with case, and "*" still needs one name to be there.
    if (want != "*" && want != head) return false;
    if (slash == std::string_view::npos) return MatchFrom(name + 1, {}, false);
    return MatchFrom(name + 1, rest.substr(slash + 1), true);
}

}  // namespace platform
