/*
 * Finds a font by building a fontconfig pattern, taking the best match, and comparing that match's
 * own family names and weight with the request before copying out its path and face index. Both
 * patterns are owned here and must be destroyed.
 */
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <string_view>

#include "platform/render/text/font_locator.h"

namespace platform {

const char* const c_FontLocation = "through fontconfig";
const char* const c_JapaneseFamily = "IPAGothic";
const char* const c_LatinFontPackage = "fonts-dejavu-core";
const char* const c_JapaneseFontPackage = "fonts-ipafont-gothic";

namespace {

// Family names compare as fontconfig compares them: ignoring blanks and the
// case of ASCII letters ("IPAGothic" is "IPA Gothic").
bool SameFamily(std::string_view a, std::string_view b) {
    // Gives the next non-blank character in lower case, or a zero at the end, so trailing blanks
    // do not matter.
    const auto next = [](std::string_view s, std::size_t& i) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        return i < s.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++]))) : '\0';
    };
    std::size_t i = 0, j = 0;
    for (;;) {
        const char ca = next(a, i);
        const char cb = next(b, j);
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

// Semi-bold already counts as bold, while medium counts as regular.
bool IsBold(int weight) {
    return weight >= FC_WEIGHT_DEMIBOLD;
}

}  // namespace

// Asks fontconfig for `family` in the weight; nothing when the best match is
// some other family or weight (fontconfig always returns a best match).
std::optional<FontFile> LocateFont(const std::string& family, bool bold) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;

    bool familyMatches = false;
    FcChar8* name = nullptr;
    // A font may list several family names, for instance one per language, so any of them may
    // match.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (SameFamily(reinterpret_cast<const char*>(name), family)) {
            familyMatches = true;
            break;
        }
    }
    // Stays regular if the match states no weight.
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    std::optional<FontFile> found;
    // The path belongs to the match, so it is copied into a string before the match is destroyed.
    if (familyMatches && IsBold(weight) == bold &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        found = FontFile{reinterpret_cast<const char*>(file), index};
    FcPatternDestroy(match);
    return found;
}

}  // namespace platform
