/*
 * Holds the language in an optional that stays empty until Set or the first Current fills it.
 */
#include "platform/device/system_language.h"

#include <cstdlib>

namespace platform {
namespace {

std::optional<SystemLanguage::Language>& Chosen() {
    static std::optional<SystemLanguage::Language> chosen;
    return chosen;
}

}  // namespace

SystemLanguage::Language SystemLanguage::Current() {
    // Once filled, later changes to the environment have no effect; Set still replaces the value.
    if (!Chosen()) Chosen() = FromEnvironment();
    return *Chosen();
}

void SystemLanguage::Set(Language language) {
    Chosen() = language;
}

// The match is exact: "JA" or "ja_JP" gives nothing.
std::optional<SystemLanguage::Language> SystemLanguage::Parse(std::string_view code) {
    if (code == "ja") return Language::Japanese;
    if (code == "en") return Language::English;
    return std::nullopt;
}

SystemLanguage::Language SystemLanguage::FromLocale(const char* lcAll, const char* lcMessages,
                                                    const char* lang) {
    // The first value set decides, Japanese or not: LC_ALL "C" with LANG "ja_JP.UTF-8" gives
    // English.
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (!value || !*value) continue;
        return std::string_view(value).starts_with("ja") ? Language::Japanese : Language::English;
    }
    return Language::English;
}

SystemLanguage::Language SystemLanguage::FromEnvironment() {
    return FromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace platform
