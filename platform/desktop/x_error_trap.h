// Catches the errors that the X server reports while the window's OpenGL
// context is made.
//
// Without it Xlib's own handler takes them: it prints the raw request ("X
// Error of failed request: BadValue … X_GLXCreateContext") and ends the
// process with status 1, as it does on a display whose GLX cannot give a
// context (an indirect one, a missing driver). With the trap in place the
// call that failed returns its failure to the caller, which says what is
// missing in the game's own words and exits 2. One trap at a time, on the
// main thread; the handler that was there before comes back when it goes.
// On a display that is not X11, and in a build without Xlib, the trap
// catches nothing and costs nothing.
#pragma once

#include <string>

namespace platform {

class XErrorTrap {
public:
    XErrorTrap();
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // The first error caught, as Xlib words it with the request that failed
    // ("BadValue (integer parameter out of range for operation), request
    // 150.3"); empty when none came.
    const std::string& FirstError() const;
};

}  // namespace platform
