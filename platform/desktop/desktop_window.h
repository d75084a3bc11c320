// The game's window: SDL2 with an OpenGL 3.3 core context and vsync.
//
// Decisions:
// - Full screen is the desktop's own mode (no mode switch), so F11 is quick
//   and the desktop's resolution is kept.
// - SDL installs no signal handlers: the runner's own SIGINT and SIGTERM
//   handling ends the run cleanly.
// - A full-screen window is not minimised when it loses the focus; the game
//   pauses instead.
// - Leaving full screen puts the window back at the size and place it had
//   (or was opened with): without a window manager nobody else does, and the
//   window would stay as large as the screen.
// - Without a display, or without OpenGL 3.3, Open fails with a message that
//   says what was missing.
#pragma once

#include <SDL.h>

#include <string>

namespace platform {

class DesktopWindow {
public:
    static constexpr const char* c_Title = "Elevator Siege";

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens the window with its client area `width` × `height` (or full
    // screen) and makes its context current; false with `error` set.
    bool Open(int width, int height, bool fullscreen, std::string& error);
    void Close();
    bool IsOpen() const { return m_Window != nullptr; }

    SDL_Window* Window() const { return m_Window; }
    Uint32 WindowId() const { return m_Window ? SDL_GetWindowID(m_Window) : 0; }
    bool MakeCurrent();
    // The drawable's size in pixels (larger than the window on high-density screens).
    void DrawableSize(int& width, int& height) const;
    // Whether the driver took the swap interval (it may still not wait, as
    // under Xvfb).
    bool HasVsync() const { return m_Vsync; }
    // The display's refresh rate in Hz (60 when it does not say).
    int RefreshRate() const;

    void ToggleFullscreen();
    bool IsFullscreen() const;
    void Swap();
    // Whether `event` asks to end the run: the application's quit or this
    // window's close button.
    bool AsksToClose(const SDL_Event& event) const;

    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe (LLVM 15.0.6, 256 bits)"
    const std::string& Description() const { return m_Description; }

private:
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    // The window's size and place out of full screen.
    int m_WindowedWidth = 0, m_WindowedHeight = 0;
    int m_WindowedX = SDL_WINDOWPOS_CENTERED, m_WindowedY = SDL_WINDOWPOS_CENTERED;
    bool m_InitedVideo = false;
    bool m_Vsync = false;
    std::string m_Description;
};

}  // namespace platform
