// The front end a command line asks for. One choice a build: natively the
// headless, desktop and headset ones (front_ends_native.cpp), in the browser
// the page (front_ends_web.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/app/command_line.h"
#include "platform/app/front_end.h"

namespace platform {

// Null with `error` set when this build cannot run what the options ask.
std::unique_ptr<FrontEnd> MakeFrontEnd(const RunOptions& options, std::string& error);

}  // namespace platform
