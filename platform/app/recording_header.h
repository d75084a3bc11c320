// The opening comments of a recording: where the recorded run started, so
// that its replay can start there too.
//
//     # recording of elevator-siege 0.1.0: seed 11, language en
//     # replay: elevator-siege --headless --seed 11 --lang en --script FILE, with a data folder
//     # whose settings.json holds the stored settings this run started from:
//     # {"ProgressLevel": 4}
//
// The recorder writes them (Text) and a replay reads them back (Read) to
// compare with its own start: a replay whose seed, language, version or
// starting settings differ diverges from the recorded run sooner or later,
// so the runner warns once, naming what differs (Differences).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/system_language.h"

namespace platform {

struct RecordingHeader {
    std::string version;
    std::uint64_t seed = 0;
    SystemLanguage::Language language = SystemLanguage::Language::English;
    std::map<std::string, int, std::less<>> settings;

    // The comment lines, each with its end of line.
    std::string Text() const;
    // The header in a recording's opening comments; nothing when they hold
    // none that reads (a recording cut short, a hand-edited one).
    static std::optional<RecordingHeader> Read(std::string_view comments);

    // What of `run` differs from this recorded start, as a list: "the seed
    // (recorded 11, this run 12) and the language (recorded en, this run
    // ja)"; empty when nothing does.
    std::string Differences(const RecordingHeader& run) const;
};

}  // namespace platform
