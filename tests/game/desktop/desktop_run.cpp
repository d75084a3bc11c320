/*
 * Runs the game in its own window under a test's control and feeds it input. A run builds a
 * command line around a scratch folder, hands it to the app's main function and registers the
 * driver object itself as an engine system. In each frame that system notes the window if it has
 * none yet, raises the frame count and calls the test's callback. The input helpers are static and
 * share only the noted window: until the first frame it is null, so pushed events carry window ID
 * 0 and the window size reads 0 by 0. The virtual pad stands apart, going through SDL's joystick
 * layer and counting rumbles.
 */
#include "tests/game/desktop/desktop_run.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "game/scenes/game_setup.h"
#include "platform/app/app.h"
#include "tests/support/window_capture.h"

namespace fs = std::filesystem;

namespace {
// The game's window, noted on the main thread (where its context is current)
// for helpers called from any thread.
std::atomic<SDL_Window*> g_Window{nullptr};
}  // namespace

DesktopRun::DesktopRun(const std::string& name) {
    // The process ID keeps test processes running at the same time out of each other's folders.
    // Two live objects in one process need different names, since the second would wipe the first
    // one's folder.
    dir = fs::temp_directory_path() / fmt::format("desktop_tests_{}_{}", ::getpid(), name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Only the path is set here; WriteSettings creates the data folder.
    data = dir / "data";
    trace = dir / "trace.jsonl";
    recording = dir / "run.es";
    script = dir / "drive.es";
}

DesktopRun::~DesktopRun() {
    std::error_code error;
    // The error_code overload reports a failed removal instead of throwing, which in a destructor
    // would end the process.
    fs::remove_all(dir, error);
}

void DesktopRun::WriteSettings(const std::string& json) const {
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << json;
}

void DesktopRun::WriteScript(const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // following Run. Run adds no flag for the script; a test that wants it passes the path itself.
    std::ofstream(script) << text;
}

int DesktopRun::Run(std::vector<std::string> flags) {
    std::vector<std::string> args = {"elevator-siege", "--data-dir", data.string(),     "--trace",
                                     trace.string(),   "--record",   recording.string()};
    args.insert(args.end(), flags.begin(), flags.end());
    // These pointers reach into the strings held by args, so args must be complete before this
    // loop: a later insertion could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    m_Frame = 0;
    // Forgets the window of an earlier Run, so that RunFrame looks up the new one.
    g_Window = nullptr;
    return platform::App::Main(static_cast<int>(argv.size()), argv.data(), [this](platform::Engine& engine) {
        RegisterGame(engine);
        engine.AddSystem(*this);
    });
}

void DesktopRun::RunFrame(platform::Scene& scene) {
    if (!g_Window) g_Window = SDL_GL_GetCurrentWindow();
    ++m_Frame;
    if (onFrame) onFrame(scene, m_Frame);
}

std::vector<nlohmann::json> DesktopRun::Events() const {
    std::vector<nlohmann::json> events;
    std::ifstream in(trace);
    // A missing trace gives an empty list, but a line that isn't valid JSON makes parse throw.
    for (std::string line; std::getline(in, line);)
        events.push_back(nlohmann::json::parse(line));
    return events;
}

namespace {

Uint32 WindowId() {
    SDL_Window* window = g_Window;
    return window ? SDL_GetWindowID(window) : 0;
}

bool X11Window(Window& window) {
    SDL_Window* sdl = g_Window;
    SDL_SysWMinfo info;
    // SDL reads the version the caller was built with from this field, so it has to be filled in
    // before the query.
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    window = info.info.x11.window;
    return true;
}

}  // namespace

void DesktopRun::MouseButton(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
}

void DesktopRun::Click() {
    MouseButton(true);
    MouseButton(false);
}

void DesktopRun::Motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    // Only the relative movement is filled in; the event's absolute position stays 0, 0.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void DesktopRun::PointAt(int x, int y) {
    // The X server's own pointer moves, so that nothing X says about it
    // later (the warp when the mouse is let go, a window resized under it)
    // takes it back to where it was.
    if (SDL_Window* window = g_Window) SDL_WarpMouseInWindow(window, x, y);
}

void DesktopRun::WindowSize(int& width, int& height) {
    width = height = 0;
    if (SDL_Window* window = g_Window) SDL_GetWindowSize(window, &width, &height);
}

void DesktopRun::Wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowId();
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

void DesktopRun::Key(SDL_Scancode scancode, SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    // The same event is reused, so the release carries the same window, scancode and key as the
    // press.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void DesktopRun::WindowEvent(SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = static_cast<Uint8>(event);
    SDL_PushEvent(&e);
}

bool DesktopRun::CloseByWindowManager() {
    Window window;
    if (!X11Window(window)) return false;
    // Opens a connection separate from SDL's, so the request arrives from outside, as a window
    // manager's would.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask X delivers the event to the client that created the window. Closing
    // the display afterwards also flushes the request out.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &e) != 0;
    XCloseDisplay(display);
    return sent;
}

bool DesktopRun::CaptureWindow(std::vector<unsigned char>& rgb, int& width, int& height) {
    const test_render::Picture picture = test_render::CaptureWindow(g_Window);
    // On failure the caller's buffer and sizes are left as they were.
    if (picture.Empty()) return false;
    width = picture.Width();
    height = picture.Height();
    rgb.assign(picture.Pixels().begin(), picture.Pixels().end());
    return true;
}

void DesktopRun::KeepPicture(const std::string& name, const std::vector<unsigned char>& rgb, int width,
                             int height) {
    test_render::Picture::FromRgb(width, height, rgb).Dump(name);
}

VirtualPad::VirtualPad(bool mapped) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = mapped ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    // The mapped pad has as many axes and buttons as SDL's controller enums, so Button and Axis
    // can pass enum values straight on as indices. The stick has only axes 0 to 2 and buttons 0 to
    // 3.
    desc.naxes = mapped ? SDL_CONTROLLER_AXIS_MAX : 3;
    desc.nbuttons = mapped ? SDL_CONTROLLER_BUTTON_MAX : 4;
    desc.name = mapped ? "Test Pad" : "Test Stick";
    // SDL hands this pointer back to OnRumble, so the pad must stay at the same address while
    // attached.
    desc.userdata = this;
    desc.Rumble = &VirtualPad::OnRumble;
    m_Index = SDL_JoystickAttachVirtualEx(&desc);
    // If attaching or opening fails the handle stays null, IsAttached is false, and Button and
    // Axis do nothing.
    if (m_Index >= 0) m_Joystick = SDL_JoystickOpen(m_Index);
}

VirtualPad::~VirtualPad() {
    if (m_Joystick) SDL_JoystickClose(m_Joystick);
    if (m_Index >= 0) SDL_JoystickDetachVirtual(m_Index);
}

void VirtualPad::Button(SDL_GameControllerButton button, bool down) {
    if (m_Joystick) SDL_JoystickSetVirtualButton(m_Joystick, button, down ? 1 : 0);
}

void VirtualPad::Axis(SDL_GameControllerAxis axis, Sint16 value) {
    if (m_Joystick) SDL_JoystickSetVirtualAxis(m_Joystick, axis, value);
}

int SDLCALL VirtualPad::OnRumble(void* self, Uint16 low, Uint16 high) {
    // A call with both strengths at 0 stops the motors and isn't counted: a start followed by a
    // stop adds one.
    if (low || high) ++static_cast<VirtualPad*>(self)->m_Rumbles;
    return 0;
}
