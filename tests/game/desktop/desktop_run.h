// The real game in a real window on this process's X server (the tests run
// under tests/support/with_xvfb.sh): App::Main with the game's scenes and a
// driver that, at the start of each frame, may push SDL events as a
// person's mouse, keyboard and gamepad would. What it pushes reaches the
// front end at the next frame's start, through the same path as real input.
#pragma once

#include <SDL.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

class DesktopRun : public platform::FrameSystem {
public:
    // A scratch folder of its own, removed at the end.
    explicit DesktopRun(const std::string& name);
    ~DesktopRun() override;

    std::filesystem::path dir, data, trace, recording, script;
    void WriteSettings(const std::string& json) const;
    void WriteScript(const std::string& text) const;

    // Called in every frame's input phase; `frame` counts from 1.
    std::function<void(platform::Scene& scene, std::uint64_t frame)> onFrame;

    // Runs the game with these flags (the data folder, the trace and the
    // recording are added); its exit status.
    int Run(std::vector<std::string> flags);

    // The trace's events, in order.
    std::vector<nlohmann::json> Events() const;

    // Input, as a person would give it.
    static void Click();
    static void MouseButton(bool down);
    static void Motion(int dx, int dy);
    // The free mouse moved to (x, y) in the window (the X pointer warped there).
    static void PointAt(int x, int y);
    static void Wheel(int y);
    static void Key(SDL_Scancode scancode, SDL_Keycode key);
    static void WindowEvent(SDL_WindowEventID event);
    // The window's size as SDL and as X have it.
    static void WindowSize(int& width, int& height);
    // The window manager's close button: WM_DELETE_WINDOW through X.
    static bool CloseByWindowManager();
    // The window's pixels as X has them, RGB, row by row from the top.
    static bool CaptureWindow(std::vector<unsigned char>& rgb, int& width, int& height);
    // Keeps a captured picture as NAME.png in the folder ES_RENDER_DUMP
    // names, for a person to look at; nothing when it is not set.
    static void KeepPicture(const std::string& name, const std::vector<unsigned char>& rgb, int width,
                            int height);

    platform::FramePhase Phase() const override { return platform::FramePhase::Input; }
    void RunFrame(platform::Scene& scene) override;

private:
    std::uint64_t m_Frame = 0;
};

// A virtual gamepad that SDL treats like a plugged-in one, rumble included.
class VirtualPad {
public:
    // A pad with the full controller layout, or, with `mapped` false, a
    // stick SDL knows no layout for.
    explicit VirtualPad(bool mapped = true);
    ~VirtualPad();
    bool IsAttached() const { return m_Joystick != nullptr; }
    void Button(SDL_GameControllerButton button, bool down);
    void Axis(SDL_GameControllerAxis axis, Sint16 value);
    int Rumbles() const { return m_Rumbles; }

private:
    static int SDLCALL OnRumble(void* self, Uint16 low, Uint16 high);
    int m_Index = -1;
    SDL_Joystick* m_Joystick = nullptr;
    int m_Rumbles = 0;
};
