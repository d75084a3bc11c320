/*
 * Describes a stat mode's file type in words; regular files and symbolic links fall through to
 * "something else".
 */
#include "platform/device/file_kind.h"

#include <sys/stat.h>

namespace platform {

std::string_view FileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

}  // namespace platform
