/*
 * Writes the comment lines that say where a run started, reads them back, and puts the differences
 * between two starts into words. Text and Read have to agree on the layout: they share the seed
 * and language marks, and Read relies on the settings being a single line that begins with a brace
 * after the comment sign. Read gives a complete header or nothing, so Differences can compare all
 * the fields.
 */
#include "platform/app/recording_header.h"

#include <fmt/format.h>

#include <charconv>
#include <iterator>
#include <set>
#include <vector>

#include "platform/app/script.h"
#include "platform/app/trace.h"
#include "platform/core/quoted_text.h"
#include "platform/data/data_error.h"
#include "platform/data/stored_settings.h"

namespace platform {
namespace {

constexpr std::string_view c_SeedMark = ": seed ";
constexpr std::string_view c_LanguageMark = ", language ";
// Text spells these characters out in its format string instead of using this constant, so the two
// must change together.
constexpr std::string_view c_SettingsMark = "# {";
// Settings that differ, named one by one up to this many.
constexpr std::size_t c_NamedSettings = 3;

std::string_view LanguageCode(SystemLanguage::Language language) {
    return language == SystemLanguage::Language::Japanese ? "ja" : "en";
}

// A missing key reads "none", which no number's text equals, so a setting that is absent differs
// from one stored as 0.
std::string SettingText(const std::map<std::string, int, std::less<>>& settings, std::string_view key) {
    const auto it = settings.find(key);
    return it == settings.end() ? std::string("none") : std::to_string(it->second);
}

}  // namespace

std::string RecordingHeader::Text() const {
    const std::string_view lang = LanguageCode(language);
    std::string text = fmt::format("{} {}{}{}{}{}\n", Script::c_RecordingSignature, version, c_SeedMark, seed,
                                   c_LanguageMark, lang);
    // The doubled brace is fmt's way to print a single one. It opens the JSON object that the end
    // of the method closes, so a run without settings gives "# {}".
    fmt::format_to(
        std::back_inserter(text),
        "# replay: elevator-siege --headless --seed {} --lang {} --script FILE, with a data folder\n"
        "# whose settings.json holds the stored settings this run started from:\n# {{",
        seed, lang);
    bool first = true;
    for (const auto& [key, value] : settings) {
        if (!first) text += ", ";
        first = false;
        Trace::AppendJsonString(text, key);
        fmt::format_to(std::back_inserter(text), ": {}", value);
    }
    text += "}\n";
    return text;
}

std::optional<RecordingHeader> RecordingHeader::Read(std::string_view comments) {
    const std::string_view first = comments.substr(0, comments.find('\n'));
    if (!first.starts_with(Script::c_RecordingSignature)) return std::nullopt;
    std::string_view rest = first.substr(Script::c_RecordingSignature.size());
    // Searched from the end, so a version text that happens to contain a mark stays whole.
    const std::size_t seedAt = rest.rfind(c_SeedMark);
    const std::size_t languageAt = rest.rfind(c_LanguageMark);
    if (!rest.starts_with(' ') || seedAt == std::string_view::npos || languageAt == std::string_view::npos ||
        languageAt < seedAt)
        return std::nullopt;
    RecordingHeader header;
    // The leading space tested above means the mark is at 1 or later, so the length cannot wrap.
    // For " 0.1.0: seed 11, language en" the marks are at 6 and 15: the version is the 5
    // characters from 1, and the seed the 15 - 6 - 7 = 2 characters from 13.
    header.version = std::string(rest.substr(1, seedAt - 1));
    const std::string_view seed =
        rest.substr(seedAt + c_SeedMark.size(), languageAt - seedAt - c_SeedMark.size());
    const auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), header.seed);
    // The number must fill its whole field: "11x", an empty field and a value too large for 64
    // bits are all refused.
    if (error != std::errc() || end != seed.data() + seed.size()) return std::nullopt;
    const auto language = SystemLanguage::Parse(rest.substr(languageAt + c_LanguageMark.size()));
    if (!language) return std::nullopt;
    header.language = *language;

    // The settings: the comment line that holds a JSON object.
    for (std::size_t at = 0; at < comments.size();) {
        std::size_t next = comments.find('\n', at);
        if (next == std::string_view::npos) next = comments.size();
        const std::string_view line = comments.substr(at, next - at);
        at = next + 1;
        if (!line.starts_with(c_SettingsMark)) continue;
        try {
            // Dropping the two characters "# " leaves the bare object. The first line that looks
            // like settings decides: if it does not parse, no later line is tried.
            header.settings = StoredSettings::ParseFile("the recording's settings", line.substr(2)).values;
            return header;
        } catch (const DataError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string RecordingHeader::Differences(const RecordingHeader& run) const {
    std::vector<std::string> parts;
    if (run.version != version)
        parts.push_back(fmt::format("the game's version (recorded {}, this run {})", version, run.version));
    if (run.seed != seed) parts.push_back(fmt::format("the seed (recorded {}, this run {})", seed, run.seed));
    if (run.language != language)
        parts.push_back(fmt::format("the language (recorded {}, this run {})", LanguageCode(language),
                                    LanguageCode(run.language)));
    // Collects keys from both sides, sorted and without repeats. The first loop finds changed
    // values and keys this run lacks, the second the keys that only this run has.
    std::set<std::string, std::less<>> differing;
    for (const auto& [key, value] : settings)
        if (SettingText(run.settings, key) != std::to_string(value)) differing.insert(key);
    for (const auto& [key, value] : run.settings)
        if (!settings.contains(key)) differing.insert(key);
    const std::vector<std::string> keys(differing.begin(), differing.end());
    if (!keys.empty()) {
        std::string named;
        for (std::size_t i = 0; i < keys.size() && i < c_NamedSettings; ++i)
            named += fmt::format("{}{}: recorded {}, this run {}", i == 0 ? "" : "; ", QuotedText(keys[i]),
                                 SettingText(settings, keys[i]), SettingText(run.settings, keys[i]));
        // With five differing keys, three are named and the text ends in "; 2 more".
        if (keys.size() > c_NamedSettings) named += fmt::format("; {} more", keys.size() - c_NamedSettings);
        parts.push_back(fmt::format("the starting settings ({})", named));
    }
    std::string text;
    // Two parts join as "a and b", three as "a, b and c".
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

}  // namespace platform
