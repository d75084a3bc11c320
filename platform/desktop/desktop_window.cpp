/*
 * Sets up SDL video, a window and its OpenGL context, and takes them down again. Open works in
 * stages and calls Close on a failure once video has started, so a failed Open leaves nothing
 * behind and its message in `error`. The other methods check for the window themselves and do
 * nothing, or give a neutral value, when there is none. The windowed size and place are kept
 * across full screen so that ToggleFullscreen can restore them.
 */
#include "platform/desktop/desktop_window.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/desktop/x_error_trap.h"
#include "platform/render/graphics_context.h"

namespace platform {

DesktopWindow::~DesktopWindow() {
    Close();
}

// Call it only while closed: the window and context handles are overwritten without being released
// first.
bool DesktopWindow::Open(int width, int height, bool fullscreen, std::string& error) {
    // Has to come before video starts, because SDL decides on its signal handlers while starting
    // up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = fmt::format("no display to open a window on ({}); run with --headless", SDL_GetError());
        return false;
    }
    // SDL counts the starts of a subsystem, so Close must quit video exactly once for this one,
    // and not at all if the start failed.
    m_InitedVideo = true;
    // SDL falls back to drivers that show nothing; those only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER=dummy the dummy driver is accepted; with the variable unset the same
    // driver is refused.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error =
            "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY leads to one); run with "
            "--headless";
        Close();
        return false;
    }

    // The attributes must be set before the window is created, since they help choose its pixel
    // format. The depth and stencil sizes are minimums.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // Stored even when opening in full screen: a window opened that way at 1280 × 720 has this
    // size to return to.
    m_WindowedWidth = width;
    m_WindowedHeight = height;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    {
        // SDL tries GLX contexts of its own on the way, some with Xlib's
        // handler in place, which would end the process on a refusal.
        const XErrorTrap trap;
        m_Window =
            SDL_CreateWindow(c_Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (m_Window) m_Context = SDL_GL_CreateContext(m_Window);
        const std::string refused =
            trap.FirstError().empty() ? std::string() : "; the X server refused: " + trap.FirstError();
        if (!m_Window) {
            // The message is put together before Close, whose SDL calls could replace the error
            // text.
            error = fmt::format("cannot open a window with OpenGL: {}{}; run with --headless", SDL_GetError(),
                                refused);
            Close();
            return false;
        }
        if (!m_Context) {
            error =
                fmt::format("the display gives no usable OpenGL 3.3 core context: {}{}; run with --headless",
                            SDL_GetError(), refused);
            Close();
            return false;
        }
        // A refusal on the way is no failure once a context exists, so it is only logged.
        if (!refused.empty()) Log::Info("Desktop: on the way to the OpenGL context" + refused);
    }
    GraphicsContext::KeepDriversLoaded();
    // Keys are controls here, not text: no input method in between.
    SDL_StopTextInput();
    // These need a current context, which SDL_GL_CreateContext has just provided. A null answer is
    // shown as "?".
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_Description =
        fmt::format("{}: OpenGL {}, {}", driver, version ? version : "?", renderer ? renderer : "?");
    // epoxy gives the version as ten times the major plus the minor number, so 3.3 is 33 and 4.5
    // is 45. The description is built first because the message quotes it.
    if (epoxy_gl_version() < 33) {
        error = fmt::format("the display's OpenGL is {}, the game needs 3.3 core; run with --headless",
                            m_Description);
        Close();
        return false;
    }
    m_Vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!m_Vsync)
        Log::Info(fmt::format("Desktop: no vsync ({}); frames are paced by the clock alone", SDL_GetError()));
    return true;
}

// Goes in reverse order of creation: the context before its window, the window before video. Each
// step clears its own mark, so it can run again, as it does when the destructor follows a failed
// Open.
void DesktopWindow::Close() {
    if (m_Context) {
        SDL_GL_DeleteContext(m_Context);
        m_Context = nullptr;
    }
    if (m_Window) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    if (m_InitedVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_InitedVideo = false;
    }
}

bool DesktopWindow::MakeCurrent() {
    return m_Window && m_Context && SDL_GL_MakeCurrent(m_Window, m_Context) == 0;
}

void DesktopWindow::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (m_Window) SDL_GL_GetDrawableSize(m_Window, &width, &height);
}

int DesktopWindow::RefreshRate() const {
    SDL_DisplayMode mode{};
    const int display = m_Window ? SDL_GetWindowDisplayIndex(m_Window) : 0;
    // Falls back to the first display when SDL cannot tell which one the window is on. A rate of 0
    // means the display does not say.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

bool DesktopWindow::IsFullscreen() const {
    // The desktop full-screen flag contains the plain full-screen bit, so this test catches both
    // kinds.
    return m_Window && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void DesktopWindow::ToggleFullscreen() {
    if (!m_Window) return;
    const bool leaving = IsFullscreen();
    if (!leaving) {
        // Must be read before the switch; afterwards SDL would report the full-screen size, and
        // leaving would restore that.
        SDL_GetWindowSize(m_Window, &m_WindowedWidth, &m_WindowedHeight);
        SDL_GetWindowPosition(m_Window, &m_WindowedX, &m_WindowedY);
    }
    if (SDL_SetWindowFullscreen(m_Window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::Warning(fmt::format("Desktop: cannot switch full screen: {}", SDL_GetError()));
        return;
    }
    if (leaving) {
        SDL_SetWindowSize(m_Window, m_WindowedWidth, m_WindowedHeight);
        SDL_SetWindowPosition(m_Window, m_WindowedX, m_WindowedY);
    }
}

void DesktopWindow::Swap() {
    if (m_Window) SDL_GL_SwapWindow(m_Window);
}

// A closed window has id 0, which SDL gives to no window, so no close event matches it then.
bool DesktopWindow::AsksToClose(const SDL_Event& event) const {
    return event.type == SDL_QUIT ||
           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == WindowId());
}

}  // namespace platform
