// Where the file of a font family is. One backend a file: fontconfig on the
// desktop (font_locator_fontconfig.cpp), the font files the page's data holds
// in the browser (font_locator_bundled.cpp).
#pragma once

#include <optional>
#include <string>

namespace platform {

struct FontFile {
    std::string file;
    int index = 0;  // the face within a collection
};

// The file of `family` in the weight; nothing when that family, in that
// weight, is not there (a stand-in family never counts).
std::optional<FontFile> LocateFont(const std::string& family, bool bold);

// For messages: where fonts are looked for ("through fontconfig").
extern const char* const c_FontLocation;
// The family of the Japanese face where nothing else is asked for.
extern const char* const c_JapaneseFamily;
// What to install for the default families (or, in the browser, what is
// missing from the page's data).
extern const char* const c_LatinFontPackage;
extern const char* const c_JapaneseFontPackage;

}  // namespace platform
