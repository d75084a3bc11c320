/*
 * Chooses the front end of a native build from the options; nothing here fails, so the error text
 * is left untouched.
 */
#include "platform/app/desktop_front_end.h"
#include "platform/app/front_ends.h"
#include "platform/app/headless_front_end.h"
#include "platform/app/xr_front_end.h"

namespace platform {

std::unique_ptr<FrontEnd> MakeFrontEnd(const RunOptions& options, std::string&) {
    const WindowOptions window{options.windowWidth, options.windowHeight, options.fullscreen, options.mute};
    // Tested before headless: with both options set the XR front end is made, its second option
    // false.
    if (options.xr) return std::make_unique<XrFrontEnd>(XrFrontEnd::Options{window, !options.headless});
    if (options.headless) return std::make_unique<HeadlessFrontEnd>(options.dt);
    return std::make_unique<DesktopFrontEnd>(window);
}

}  // namespace platform
