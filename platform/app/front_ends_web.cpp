/*
 * Makes the browser's front end, which takes headless runs too, and refuses an XR run with a
 * message instead of a front end.
 */
#include "platform/app/front_ends.h"
#include "platform/app/web_front_end.h"

namespace platform {

std::unique_ptr<FrontEnd> MakeFrontEnd(const RunOptions& options, std::string& error) {
    if (options.xr) {
        error = "--xr: in the browser, an immersive session starts from the page's \"Enter VR\" button";
        return nullptr;
    }
    return std::make_unique<WebFrontEnd>(WebFrontEnd::Options{options.headless, options.dt, options.mute});
}

}  // namespace platform
