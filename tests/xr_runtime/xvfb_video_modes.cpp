// Preloaded into hello_xr when it runs on Xvfb.
//
// Xvfb has no video mode extension, and the window code of Khronos' sample
// reads the current mode from XF86VidModeGetAllModeLines without checking that
// the call worked (it crashes on the missing list). This library stands in for
// that one call where the server cannot answer it: it reports a single mode,
// the screen's own size at 60 Hz. Where the server has the extension the real
// call answers. Switching modes (only done for full screen) is left as a
// no-op success. Nothing else of the sample or of GLX is touched.
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

using GetAllModeLines = Bool (*)(Display*, int, int*, XF86VidModeModeInfo***);

}  // namespace

extern "C" __attribute__((visibility("default"))) Bool XF86VidModeGetAllModeLines(
    Display* display, int screen, int* count, XF86VidModeModeInfo*** modes) {
    static const auto real =
        reinterpret_cast<GetAllModeLines>(dlsym(RTLD_NEXT, "XF86VidModeGetAllModeLines"));
    int event = 0;
    int error = 0;
    if (real != nullptr && XF86VidModeQueryExtension(display, &event, &error))
        return real(display, screen, count, modes);
    // One block, as the real call returns it, so that XFree(*modes) frees all.
    auto* block =
        static_cast<char*>(std::calloc(1, sizeof(XF86VidModeModeInfo*) + sizeof(XF86VidModeModeInfo)));
    if (block == nullptr) return False;
    auto** list = reinterpret_cast<XF86VidModeModeInfo**>(block);
    auto* mode = reinterpret_cast<XF86VidModeModeInfo*>(block + sizeof(XF86VidModeModeInfo*));
    mode->hdisplay = static_cast<unsigned short>(DisplayWidth(display, screen));
    mode->vdisplay = static_cast<unsigned short>(DisplayHeight(display, screen));
    mode->htotal = static_cast<unsigned short>(mode->hdisplay + 160);
    mode->vtotal = static_cast<unsigned short>(mode->vdisplay + 40);
    mode->hsyncstart = mode->hsyncend = mode->hdisplay;
    mode->vsyncstart = mode->vsyncend = mode->vdisplay;
    mode->dotclock = static_cast<unsigned int>(mode->htotal) * mode->vtotal * 60 / 1000;  // kHz
    list[0] = mode;
    *count = 1;
    *modes = list;
    return True;
}

extern "C" __attribute__((visibility("default"))) Bool XF86VidModeSwitchToMode(Display*, int,
                                                                               XF86VidModeModeInfo*) {
    return True;
}

extern "C" __attribute__((visibility("default"))) Bool XF86VidModeSetViewPort(Display*, int, int, int) {
    return True;
}
