/*
 * Copies a window's pixels out of the X server and repacks them as RGB bytes for Picture. A failed
 * image read leaves the byte list empty, which FromRgb turns into an empty picture.
 */
#include "tests/support/window_capture.h"

#include <cstdint>
#include <vector>

// Last: Xlib's macros (None, Bool) break other headers.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test_render {

Picture CaptureWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version to learn which struct layout the caller was built with, so it must
    // be set before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    // A separate connection works because window ids are valid across the whole server.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    XWindowAttributes attributes;
    XGetWindowAttributes(display, info.info.x11.window, &attributes);
    const int width = attributes.width;
    const int height = attributes.height;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint8_t> rgb;
    if (image) {
        rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                // The shifts expect red, green and blue in bits 16, 8 and 0: 0x336699 gives 0x33,
                // 0x66, 0x99.
                rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
                rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
                rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return Picture::FromRgb(width, height, std::move(rgb));
}

}  // namespace test_render
