// A graphics context: whatever makes an OpenGL 3.3 core context current on
// the calling thread. The renderer never creates one itself; it draws with the
// context that is current when it is called.
//
// Backends, one a file: HeadlessContext (EGL on Mesa's surfaceless platform,
// no window) here; the desktop front end wraps its window's context; a headset
// reuses one of those. GL functions are resolved by libepoxy for any of them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class GraphicsContext {
public:
    static constexpr int c_RequiredMajor = 3;
    static constexpr int c_RequiredMinor = 3;

    GraphicsContext() = default;
    virtual ~GraphicsContext() = default;
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // For log lines: "EGL surfaceless (llvmpipe ...)".
    virtual std::string Describe() const = 0;
    // Makes this context current on the calling thread.
    virtual bool MakeCurrent() = 0;

    // Checks the context current on this thread: empty when it is OpenGL 3.3
    // core or newer, else the error naming the version found.
    static std::string CheckCurrentVersion();

    // Mesa's driver keeps memory that it reaches only from its own globals
    // and does not free when its display goes; unloading it at the end of the
    // process turns that into leaks for a leak checker. Marks the drivers
    // loaded now to stay to the end (nothing new is loaded).
    static void KeepDriversLoaded();
};

}  // namespace platform
