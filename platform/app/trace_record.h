// One trace event as kept in memory for scenario scripts: its name, frame,
// time and fields, each field with the text it was written as and, for
// numbers, the value that text reads as.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TraceField {
    enum class Kind : std::uint8_t { String, Number, Bool, Array };

    std::string key;
    Kind kind = Kind::String;
    // Strings: the value itself; numbers and booleans: as written in the
    // trace; arrays: their JSON text without spaces.
    std::string text;
    double number = 0.0;
};

struct TraceRecord {
    std::string ev;
    std::uint64_t frame = 0;
    double t = 0.0;
    std::vector<TraceField> fields;

    const TraceField* Find(std::string_view key) const {
        for (const TraceField& f : fields)
            if (f.key == key) return &f;
        return nullptr;
    }
};

}  // namespace platform
