// The page carries its fonts in its data, under fonts/ beside the assets
// folder: DejaVu Sans in both weights, and Noto Sans CJK JP cut down to the
// characters the game's texts use (scripts/web makes the cut).
#include <sys/stat.h>

#include <array>
#include <string_view>

#include "platform/render/text/font_locator.h"

namespace platform {

const char* const c_FontLocation = "in the page's data";
const char* const c_JapaneseFamily = "Noto Sans CJK JP";
const char* const c_LatinFontPackage = "fonts-dejavu-core (scripts/web copies it)";
const char* const c_JapaneseFontPackage = "fonts-noto-cjk (scripts/web cuts it)";

namespace {

struct BundledFont {
    std::string_view family;
    bool bold;
    const char* file;
};

constexpr std::array<BundledFont, 3> c_Bundled{{
    {"DejaVu Sans", false, "/fonts/DejaVuSans.ttf"},
    {"DejaVu Sans", true, "/fonts/DejaVuSans-Bold.ttf"},
    {"Noto Sans CJK JP", false, "/fonts/NotoSansCJKjp-Game.otf"},
}};

}  // namespace

std::optional<FontFile> LocateFont(const std::string& family, bool bold) {
    for (const BundledFont& font : c_Bundled) {
        struct stat info {};
        if (font.family == family && font.bold == bold && ::stat(font.file, &info) == 0)
            return FontFile{font.file, 0};
    }
    return std::nullopt;
}

}  // namespace platform
