// What a real window shows: its pixels as the X server has them, for tests
// that run the game in a window on a private X server
// (tests/support/with_xvfb.sh).
#pragma once

#include <SDL.h>

#include "tests/support/render_picture.h"

namespace test_render {

// The pixels of an SDL window on X11, top row first; empty for none or a
// window of another video driver.
Picture CaptureWindow(SDL_Window* window);

}  // namespace test_render
