/*
 * Handles the keys that steer the run itself and keeps the state behind them: pause reasons, menu,
 * requests and the last preference key. PressPlayerKey offers a key to PressKey first and passes
 * it to the game only if it was not taken and play is not paused. Pausing goes through SetPaused,
 * which calls OnPausedChanged only when the overall state flips; that is where the recording, the
 * trace and the mixers' volumes follow.
 */
#include "platform/app/play_controls.h"

#include <fmt/format.h>

#include <utility>

#include "platform/app/recorder.h"
#include "platform/app/trace.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/desktop/look_preferences.h"
#include "platform/device/input_queue.h"
#include "platform/device/keyboard.h"

namespace platform {
namespace {

constexpr std::string_view c_MasterVolume = "MasterVolume";

// The name must be one Keyboard knows, since the result is dereferenced unchecked; it is called
// with the key constants of the class.
int KeyOf(std::string_view name) {
    return *Keyboard::KeyIndex(name);
}

PlayControls* g_Current = nullptr;

}  // namespace

PlayControls::PlayControls()
    : m_PauseKey(KeyOf(c_PauseKey)),
      m_InvertKey(KeyOf(c_InvertKey)),
      m_SlowerKey(KeyOf(c_SlowerKey)),
      m_FasterKey(KeyOf(c_FasterKey)),
      m_MenuKey(KeyOf(c_MenuKey)),
      m_Previous(g_Current) {
    g_Current = this;
}

PlayControls::~PlayControls() {
    // Controls that are no longer the current ones leave the newer ones in place.
    if (g_Current == this) g_Current = m_Previous;
}

PlayControls* PlayControls::Current() {
    return g_Current;
}

bool PlayControls::PressKey(int keyIndex) {
    if (keyIndex == m_PauseKey) {
        // Flips only the key's own reason. It is not recorded here, unlike the other keys: if the
        // focus is lost as well, play stays paused and there is no change to record.
        SetPaused(PauseReason::Key, !IsPausedFor(PauseReason::Key));
        return true;
    }
    if (keyIndex == m_MenuKey) {
        // No frame runs while paused, so the menu would open unseen.
        if (IsPaused()) return true;
        if (m_Recorder) m_Recorder->Key(keyIndex);
        SetMenuOpen(!m_MenuOpen);
        return true;
    }
    // Works while paused too, as do the sensitivity keys.
    if (keyIndex == m_InvertKey) {
        if (m_Recorder) m_Recorder->Key(keyIndex);
        Log::Info(LookPreferences::ToggleInvertY() ? "Look: vertical axis inverted"
                                                   : "Look: vertical axis normal");
        m_PreferenceKey = keyIndex;
        return true;
    }
    if (keyIndex == m_SlowerKey || keyIndex == m_FasterKey) {
        if (m_Recorder) m_Recorder->Key(keyIndex);
        const int value = LookPreferences::StepSensitivity(keyIndex == m_FasterKey ? 1 : -1);
        Log::Info(fmt::format("Look: sensitivity {}%", value));
        m_PreferenceKey = keyIndex;
        return true;
    }
    return false;
}

void PlayControls::SetMenuOpen(bool open) {
    // Closing needs no host, which RemoveMenuHost relies on: it closes the menu after the count
    // has reached zero.
    if (open == m_MenuOpen || (open && m_MenuHosts == 0)) return;
    // Set before the listeners are told, so a handler that asks for the same state again returns
    // at once.
    m_MenuOpen = open;
    if (Engine* engine = Engine::Current()) engine->SetTimeStopped(open);
    Trace::Emit("menu").Bool("open", open);
    MenuToggled.Raise(open);
}

void PlayControls::RemoveMenuHost() {
    if (m_MenuHosts > 0) --m_MenuHosts;
    // With the last host gone nothing shows the menu, so it is closed to let game time go on.
    if (m_MenuHosts == 0) SetMenuOpen(false);
}

bool PlayControls::TakeRecentreRequest() {
    // Reads and clears in one go, so several requests between two polls count as one.
    return std::exchange(m_RecentreRequested, false);
}

bool PlayControls::TakeFullscreenRequest() {
    return std::exchange(m_FullscreenRequested, false);
}

std::optional<int> PlayControls::TakePreferenceKey() {
    return std::exchange(m_PreferenceKey, std::nullopt);
}

void PlayControls::PressPlayerKey(int keyIndex, InputQueue& game) {
    if (!PressKey(keyIndex) && !IsPaused()) game.PushKey(keyIndex);
}

void PlayControls::SetPaused(PauseReason reason, bool on) {
    // Reasons are bits that add up: Key (1) and Focus (2) make 3; when the focus returns 1 is
    // left, play is still paused and OnPausedChanged is not called.
    const bool was = IsPaused();
    if (on) {
        m_Reasons |= static_cast<unsigned>(reason);
    } else {
        m_Reasons &= ~static_cast<unsigned>(reason);
    }
    if (IsPaused() != was) OnPausedChanged(IsPaused());
}

void PlayControls::OnPausedChanged(bool paused) {
    // A replay knows only the key: every change is the key pressed once.
    if (m_Recorder) m_Recorder->Key(m_PauseKey);
    Trace::Emit("pause").Bool("paused", paused);
    const auto& mixers = AudioMixer::All();
    if (paused) {
        m_SavedVolumes.assign(mixers.size(), 0.0f);
        for (std::size_t i = 0; i < mixers.size(); ++i) {
            // The volume has to be read before the next line silences the mixer, or silence would
            // be what is given back.
            mixers[i]->GetFloat(c_MasterVolume, &m_SavedVolumes[i]);
            mixers[i]->SetFloat(c_MasterVolume, AudioMixer::c_SilentDb);
        }
    } else {
        // No frame ran while paused, so the mixers are the ones that were muted.
        for (std::size_t i = 0; i < mixers.size() && i < m_SavedVolumes.size(); ++i)
            mixers[i]->SetFloat(c_MasterVolume, m_SavedVolumes[i]);
        m_SavedVolumes.clear();
    }
}

}  // namespace platform
