/*
 * Finds the assets folder once per process and reads text files below it. Load asks Resolve for a
 * file, which vets the path first and then takes the folder from Root, searching for it on first
 * use. The folder and the fact that a search was made live in one function-local state shared by
 * all calls, with no locking around changes. Failures come back as an empty optional or false, not
 * as exceptions of this code's own.
 */
#include "platform/data/text_resources.h"

#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/core/log.h"

#ifndef ES_SOURCE_ASSETS_DIR
#define ES_SOURCE_ASSETS_DIR ""
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;

struct State {
    fs::path root;
    bool located = false;  // Locate ran (or SetRoot was called)
};

State& Current() {
    static State state;
    return state;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// An empty path counts as no folder, so Locate can leave candidate slots unfilled. The error code
// overload turns a failed lookup into false instead of a throw.
bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// A resource path names a file below the assets folder: relative, and no
// component may climb out of it.
bool IsInside(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    std::size_t start = 0;
    // Compares whole components, split at either slash: "Level/../x" is refused, while "a..b"
    // passes. The last component sets start to size + 1, which ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

bool TextResources::Locate() {
    State& state = Current();
    // Set before the search, so a failed one is not repeated, nor its error logged again, on each
    // Root() call.
    state.located = true;
    std::array<fs::path, 4> candidates;
    if (const char* env = std::getenv("ELEVATOR_SIEGE_ASSETS"); env != nullptr && *env != '\0')
        candidates[0] = env;
    if (const fs::path exe = ExecutableFolder(); !exe.empty()) {
        candidates[1] = exe / "assets";
        candidates[2] = exe.parent_path() / "assets";
    }
    candidates[3] = ES_SOURCE_ASSETS_DIR;
    for (const fs::path& candidate : candidates) {
        if (IsFolder(candidate)) {
            state.root = candidate.lexically_normal();
            return true;
        }
    }
    state.root.clear();
    Log::Error("Text resources: no assets folder found (set ELEVATOR_SIEGE_ASSETS)");
    return false;
}

void TextResources::SetRoot(const std::filesystem::path& assetsFolder) {
    State& state = Current();
    state.root = assetsFolder;
    state.located = true;
}

const std::filesystem::path& TextResources::Root() {
    State& state = Current();
    if (!state.located) Locate();
    return state.root;
}

std::optional<std::filesystem::path> TextResources::Resolve(std::string_view path) {
    if (!IsInside(path)) {
        Log::Error(
            fmt::format("Text resources: refused \"{}\": the path must stay inside the assets folder", path));
        return std::nullopt;
    }
    const fs::path& root = Root();
    if (root.empty()) return std::nullopt;
    const fs::path base = root / fs::path(path);
    for (const char* extension : {".json", ".txt", ""}) {
        // += joins the text without a separator, so "level_01" becomes "level_01.json" and dots
        // already in the name survive.
        fs::path file = base;
        file += extension;
        if (IsFile(file)) return file;
    }
    return std::nullopt;
}

std::optional<std::string> TextResources::Load(std::string_view path) {
    const auto file = Resolve(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    std::string text;
    char buffer[4096];
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    // A short last read sets both eof and fail, and gcount has kept its bytes. Stopping without
    // eof means the open or a read failed; an empty file gives an empty string.
    if (!in.eof()) {
        Log::Error(fmt::format("Text resources: cannot read {}", file->string()));
        return std::nullopt;
    }
    // Editors on some systems start UTF-8 text with a byte-order mark; the text itself never does.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

}  // namespace platform
