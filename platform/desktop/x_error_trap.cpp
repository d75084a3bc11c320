#include "platform/desktop/x_error_trap.h"

#if ES_HAVE_XLIB
#include <X11/Xlib.h>
#include <fmt/format.h>
#endif

namespace platform {

#if ES_HAVE_XLIB

namespace {

using Handler = int (*)(Display*, XErrorEvent*);

struct TrapState {
    Handler previous = nullptr;
    std::string first;
};

TrapState& State() {
    static TrapState state;
    return state;
}

// Xlib calls this for an error instead of ending the process; it must not
// send requests of its own.
int OnError(Display* display, XErrorEvent* event) {
    std::string& first = State().first;
    if (first.empty()) {
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        first = fmt::format("{}, request {}.{}", text, static_cast<int>(event->request_code),
                            static_cast<int>(event->minor_code));
    }
    return 0;
}

}  // namespace

XErrorTrap::XErrorTrap() {
    State().first.clear();
    State().previous = XSetErrorHandler(&OnError);
}

XErrorTrap::~XErrorTrap() {
    XSetErrorHandler(State().previous);
    State().previous = nullptr;
}

const std::string& XErrorTrap::FirstError() const {
    return State().first;
}

#else  // a build without Xlib draws on no X display either

XErrorTrap::XErrorTrap() = default;
XErrorTrap::~XErrorTrap() = default;

const std::string& XErrorTrap::FirstError() const {
    static const std::string none;
    return none;
}

#endif

}  // namespace platform
