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
// Keys reach these controls before the game's keyboard: the front ends and
// the `key` command offer every key to PressKey first, and only keys it does
// not take go on to the game.
#pragma once

#include <string_view>
#include <vector>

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

    PlayControls();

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

private:
    void OnPausedChanged(bool paused);

    unsigned m_Reasons = 0;
    Recorder* m_Recorder = nullptr;
    int m_PauseKey, m_InvertKey, m_SlowerKey, m_FasterKey;
    std::vector<float> m_SavedVolumes;
};

}  // namespace platform
