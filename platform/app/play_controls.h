// The run's own controls, the same for every front end and for scripts: the
// pause and the player's look preferences.
//
// Pause. The pause key (P) toggles it; a front end also pauses while its
// window has lost the focus or is minimised, or while the headset is off.
// Play is paused while any of these holds. While paused no frame runs,
// so game time stops; every mixer's "MasterVolume" is held at silence (and
// given back when play goes on); the front end shows "PAUSED". Each change
// of the paused state is traced as `pause` and written to a recording as the
// pause key, so that a replay, where only the key can pause, pauses and goes
// on at the same moments.
//
// Preferences. F8 inverts the vertical look, F9 and F10 lower and raise the
// look sensitivity (LookPreferences). They are written to the stored
// settings at once, in scripts too, so a replay writes what the run wrote.
//
// The menu. Escape (the menu button on a headset's controllers) opens and
// closes it, written to a recording as the key and traced as `menu`. While
// it is open game time stands still (Engine::SetTimeStopped): frames run for
// the menu, nothing of the game moves. The game draws the menu and carries
// out its choices; what only a front end can do (recentre the view, switch
// full screen) the menu asks for here and the front end takes the request at
// its next poll; quitting asks the run to end cleanly after the frame.
//
// Keys reach these controls before the game's keyboard: the front ends and
// the `key` command offer every key to PressKey first, and only keys it does
// not take go on to the game.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/event.h"

namespace platform {

class InputQueue;
class Recorder;

class PlayControls {
public:
    enum class PauseReason : unsigned { Key = 1, Focus = 2, Minimised = 4, Headset = 8 };

    static constexpr std::string_view c_PauseKey = "P";
    static constexpr std::string_view c_InvertKey = "F8";
    static constexpr std::string_view c_SlowerKey = "F9";
    static constexpr std::string_view c_FasterKey = "F10";
    static constexpr std::string_view c_MenuKey = "Escape";

    // The newest controls become the current ones until they go.
    PlayControls();
    ~PlayControls();
    PlayControls(const PlayControls&) = delete;
    PlayControls& operator=(const PlayControls&) = delete;
    static PlayControls* Current();

    // Handles the key when it is one of these controls; false for any other.
    bool PressKey(int keyIndex);
    // A key the player pressed: to these controls when it is one of them,
    // else to the game, unless play is paused (a key for the game waits for
    // play to go on only if it was pressed while playing).
    void PressPlayerKey(int keyIndex, InputQueue& game);

    void SetPaused(PauseReason reason, bool on);
    bool IsPaused() const { return m_Reasons != 0; }
    bool IsPausedFor(PauseReason reason) const { return (m_Reasons & static_cast<unsigned>(reason)) != 0; }

    // Where pause changes and preference keys are written; null for none.
    void SetRecorder(Recorder* recorder) { m_Recorder = recorder; }

    // The menu: opened and closed by its key (ignored while paused), closed
    // by the menu's own "resume". MenuToggled follows every change. It opens
    // only while a scene shows a menu (a host: the game's menu registers
    // itself while it is there), so the key never stops a scene that has none.
    bool IsMenuOpen() const { return m_MenuOpen; }
    void SetMenuOpen(bool open);
    Event<bool> MenuToggled;
    void AddMenuHost() { ++m_MenuHosts; }
    void RemoveMenuHost();

    // What the menu asks of the front end and of the run.
    void RequestRecentre() { m_RecentreRequested = true; }
    void RequestFullscreen() { m_FullscreenRequested = true; }
    void RequestQuit() { m_QuitRequested = true; }
    // True once per request.
    bool TakeRecentreRequest();
    bool TakeFullscreenRequest();
    bool QuitRequested() const { return m_QuitRequested; }

    // A look preference key pressed (F8, F9, F10) since the front end last
    // asked, to show its value for a moment; nothing when none was.
    std::optional<int> TakePreferenceKey();

private:
    void OnPausedChanged(bool paused);

    unsigned m_Reasons = 0;
    Recorder* m_Recorder = nullptr;
    int m_PauseKey, m_InvertKey, m_SlowerKey, m_FasterKey, m_MenuKey;
    std::vector<float> m_SavedVolumes;
    bool m_MenuOpen = false;
    int m_MenuHosts = 0;
    bool m_RecentreRequested = false;
    bool m_FullscreenRequested = false;
    bool m_QuitRequested = false;
    std::optional<int> m_PreferenceKey;
    PlayControls* m_Previous = nullptr;
};

}  // namespace platform
