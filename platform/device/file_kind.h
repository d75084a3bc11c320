// What a path that is not a regular file is, for messages: "a FIFO".
#pragma once

#include <sys/types.h>

#include <string_view>

namespace platform {

// "a folder", "a FIFO", "a device", "a socket", else "something else".
std::string_view FileKindName(mode_t mode);

}  // namespace platform
