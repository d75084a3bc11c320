/*
 * Turns the mood resource into a table indexed by floor and refuses to hand it out unless every
 * entry passes. Of serves from a cached table that its first call fills, while Check parses the
 * resource afresh and keeps only the error text, so running the check does not fill the cache.
 */
#include "game/scenes/floor_moods.h"

#include <fmt/format.h>

#include <array>
#include <optional>

#include "platform/app/startup_checks.h"
#include "platform/data/json_record.h"
#include "platform/data/text_resources.h"

struct FloorMoodFile {
    std::vector<FloorMood> moods;
};

ES_JSON_RECORD(FloorMood, floor, ambient, fog, fog_start, fog_end, light, light_intensity, flicker, exposure)
ES_JSON_RECORD(FloorMoodFile, moods)

namespace {

std::array<FloorMood, FloorMoods::c_Floors> Read() {
    const std::string name = fmt::format("{}.json", FloorMoods::c_Resource);
    const std::optional<std::string> text = platform::TextResources::Load(FloorMoods::c_Resource);
    if (!text) throw platform::DataError(fmt::format("{}: no such file", name));
    const FloorMoodFile file = platform::json::ParseRecord<FloorMoodFile>(name, *text);
    std::array<FloorMood, FloorMoods::c_Floors> moods{};
    std::array<bool, FloorMoods::c_Floors> seen{};
    for (std::size_t i = 0; i < file.moods.size(); ++i) {
        const FloorMood& m = file.moods[i];
        // Throws on every call, so the code after a failed test never runs; the range test must
        // stay ahead of the lines that use m.floor as an index.
        const auto fail = [&](const std::string& what) {
            throw platform::DataError(fmt::format("{}: moods[{}] (floor {}): {}", name, i, m.floor, what));
        };
        if (m.floor < 0 || m.floor >= FloorMoods::c_Floors) fail("the floor must be 0 to 10");
        if (seen[static_cast<std::size_t>(m.floor)]) fail("the floor comes twice");
        for (const auto* colour : {&m.ambient, &m.fog, &m.light}) {
            const char* key = colour == &m.ambient ? "ambient" : colour == &m.fog ? "fog" : "light";
            if (colour->size() != 3) fail(fmt::format("{} must have three components", key));
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too; the number tests below do the same.
            for (const float c : *colour)
                if (!(c >= 0 && c <= 1)) fail(fmt::format("{} components must be 0 to 1", key));
        }
        if (!(m.fog_start >= 0 && m.fog_end > m.fog_start)) fail("fog_end must lie beyond fog_start");
        if (!(m.flicker >= 0 && m.flicker <= 1)) fail("flicker must be 0 to 1");
        if (!(m.light_intensity > 0) || !(m.exposure > 0)) fail("light_intensity and exposure must be above 0");
        seen[static_cast<std::size_t>(m.floor)] = true;
        moods[static_cast<std::size_t>(m.floor)] = m;
    }
    // Entries may come in any order; with repeats already refused, a flag still false means that
    // floor is missing.
    for (std::size_t f = 0; f < seen.size(); ++f)
        if (!seen[f]) throw platform::DataError(fmt::format("{}: floor {} has no mood", name, f));
    return moods;
}

// If Read throws, the static stays uninitialised and the next call reads again.
const std::array<FloorMood, FloorMoods::c_Floors>& Moods() {
    static const std::array<FloorMood, FloorMoods::c_Floors> moods = Read();
    return moods;
}

}  // namespace

const FloorMood& FloorMoods::Of(int floor) {
    if (floor < 0 || floor >= c_Floors) floor = 0;
    return Moods()[static_cast<std::size_t>(floor)];
}

std::string FloorMoods::Check() {
    try {
        Read();
    } catch (const platform::DataError& e) {
        return e.what();
    }
    return {};
}

void FloorMoods::RegisterStartupCheck() {
    platform::StartupChecks::Add(c_StartupCheckName, &FloorMoods::Check);
}
