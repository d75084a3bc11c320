// The device's system language, as far as the game cares: Japanese or not.
//
// Decided once at start-up: from the command line when it names one, otherwise
// from the locale environment (the first set of LC_ALL, LC_MESSAGES, LANG;
// Japanese when it starts with "ja"). Until something sets it, the first query
// reads the environment.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

class SystemLanguage {
public:
    enum class Language { Japanese, English };

    static Language Current();
    static bool IsJapanese() { return Current() == Language::Japanese; }
    static void Set(Language language);

    // "ja" or "en"; nothing for anything else.
    static std::optional<Language> Parse(std::string_view code);
    // The language the locale variables name; null pointers and empty strings
    // count as unset.
    static Language FromLocale(const char* lcAll, const char* lcMessages, const char* lang);
    static Language FromEnvironment();
};

}  // namespace platform
