// A pattern over scene-object paths ("Root/Child/Leaf").
//
// Names are matched whole; the name "*" matches any one name and "**" any
// number of names, none included: "**/Head" matches "Head" and "Zombie#2/Body/Head".
// A pattern with an empty name ("a//b", "/a", "a/") or a name that mixes stars
// with other letters or has more than two ("***", "Zombie*") can never mean
// what was written: Problem() tells callers that read patterns from input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PathPattern {
public:
    PathPattern() = default;
    explicit PathPattern(std::string_view pattern);

    // What is wrong with `pattern` as a path pattern; empty when it is one.
    static std::string Problem(std::string_view pattern);

    bool Matches(std::string_view path) const;
    const std::string& Text() const { return m_Text; }
    bool Empty() const { return m_Names.empty(); }

private:
    bool MatchFrom(std::size_t name, std::string_view rest, bool hasNames) const;

    std::string m_Text;
    std::vector<std::string> m_Names;
};

}  // namespace platform
