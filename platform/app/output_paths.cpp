/*
 * Refuses output paths that would overwrite a kept file or each other. Each path is resolved to a
 * Location, which holds its folder's inode, its final name and, if the file exists, its own inode;
 * Same and InFamily compare only these. Check goes through the outputs in order, comparing each
 * with the kept files first and then with the outputs before it, and returns the first clash as a
 * message.
 */
#include "platform/app/output_paths.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Inode numbers are unique only within one file system, so the device belongs to the identity.
struct Inode {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Inode&) const = default;
};

// Nothing when stat fails for whatever reason, a missing file being the usual one. stat follows
// symbolic links.
std::optional<Inode> InodeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Inode{info.st_dev, info.st_ino};
}

// Follows symbolic links at the end of `path`, dangling ones included (an
// output opened through one creates its target), then resolves the folders.
fs::path Resolve(fs::path path) {
    std::error_code ec;
    path = fs::absolute(path, ec);
    // The limit ends a chain of links that leads back to itself.
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: /a/out pointing to ../b/t becomes
        // /a/../b/t.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    // Accepts a path whose last parts do not exist yet, as an output's often do not.
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : resolved;
}

// Where a file is or would be created: its folder's inode and its name.
struct Location {
    std::optional<Inode> folder;
    fs::path name;
    std::optional<Inode> file;
};

Location LocationOf(const fs::path& path) {
    const fs::path resolved = Resolve(path);
    return {InodeOf(resolved.parent_path()), resolved.filename(), InodeOf(resolved)};
}

bool Same(const Location& a, const Location& b) {
    // When both exist the inodes alone decide, so two hard links with different names are the same
    // file. Otherwise folder and name must agree, and an unknown folder matches nothing.
    if (a.file && b.file) return *a.file == *b.file;
    return a.folder && b.folder && *a.folder == *b.folder && a.name == b.name;
}

// Whether `output` is or would be created under a name of `family`'s folder
// that begins with `family`'s name.
bool InFamily(const Location& output, const Location& family) {
    return output.folder && family.folder && *output.folder == *family.folder &&
           output.name.native().starts_with(family.name.native());
}

bool IsStream(const fs::path& path) {
    return path == "-";
}

}  // namespace

bool OutputPaths::SameFile(const fs::path& a, const fs::path& b) {
    return Same(LocationOf(a), LocationOf(b));
}

std::string OutputPaths::Check(std::span<const Named> outputs, std::span<const Named> kept) {
    std::vector<Location> keptLocations;
    // A stream gets an empty Location, which matches nothing but keeps the indices in step with
    // `kept`.
    for (const Named& file : kept)
        keptLocations.push_back(IsStream(file.path) ? Location{} : LocationOf(file.path));
    std::vector<Location> outputLocations;
    for (const Named& output : outputs) {
        const Location here = IsStream(output.path) ? Location{} : LocationOf(output.path);
        outputLocations.push_back(here);
        if (IsStream(output.path)) {
            // The last entry is the current output itself, hence o + 1: for the third output, o
            // runs over 0 and 1.
            for (std::size_t o = 0; o + 1 < outputLocations.size(); ++o)
                if (IsStream(outputs[o].path))
                    return fmt::format("{} - is standard output, which {} writes already", output.what,
                                       outputs[o].what);
            continue;
        }
        for (std::size_t k = 0; k < kept.size(); ++k) {
            if (IsStream(kept[k].path)) continue;
            const bool same =
                kept[k].family ? InFamily(here, keptLocations[k]) : Same(here, keptLocations[k]);
            if (!same) continue;
            if (kept[k].family)
                return fmt::format("{} {} is one of {} ({}*); it must not be written", output.what,
                                   output.path.string(), kept[k].what, kept[k].path.string());
            return fmt::format("{} {} is {} ({}); it would be overwritten", output.what, output.path.string(),
                               kept[k].what, kept[k].path.string());
        }
        for (std::size_t o = 0; o + 1 < outputLocations.size(); ++o) {
            if (IsStream(outputs[o].path) || !Same(here, outputLocations[o])) continue;
            return fmt::format("{} {} is the file of {} as well", output.what, output.path.string(),
                               outputs[o].what);
        }
    }
    return {};
}

}  // namespace platform
