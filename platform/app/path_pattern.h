// A pattern over scene-object paths ("Root/Child/Leaf").
//
// Names are matched whole; the name "*" matches any one name and "**" any
// number of names, none included: "**/Head" matches "Head" and "Zombie#2/Body/Head".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PathPattern {
public:
    PathPattern() = default;
    explicit PathPattern(std::string_view pattern);

    bool Matches(std::string_view path) const;
    const std::string& Text() const { return m_Text; }
    bool Empty() const { return m_Names.empty(); }

private:
    bool MatchFrom(std::size_t name, std::string_view rest, bool hasNames) const;

    std::string m_Text;
    std::vector<std::string> m_Names;
};

}  // namespace platform
