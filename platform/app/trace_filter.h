// What a `waitfor` looks for: an event name and field conditions.
//
// A condition's value is compared by the kind of field it meets: as text with
// strings, numerically with numbers, as true/false with booleans, as JSON text
// (spaces ignored) with arrays; a field named "path" is compared as a path
// pattern. `frame` and `t` can be conditions too. An event without the field,
// or a value that does not read as the field's kind, does not match.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/path_pattern.h"
#include "platform/app/trace_record.h"

namespace platform {

class TraceFilter {
public:
    explicit TraceFilter(std::string ev) : m_Ev(std::move(ev)) {}

    void AddCondition(std::string key, std::string value);

    bool Matches(const TraceRecord& record) const;
    // The first match at or after position `from` of `records`.
    std::optional<std::size_t> FindFirst(const std::vector<TraceRecord>& records, std::size_t from) const;

    const std::string& Ev() const { return m_Ev; }
    // "ev key=value ...", for messages.
    std::string Describe() const;

private:
    struct Condition {
        std::string key;
        std::string value;
        std::string compact;  // the value without spaces, for arrays
        std::optional<double> number;
        PathPattern path;
        bool isPath = false;
    };

    static bool FieldMatches(const Condition& condition, const TraceField& field);

    std::string m_Ev;
    std::vector<Condition> m_Conditions;
};

}  // namespace platform
