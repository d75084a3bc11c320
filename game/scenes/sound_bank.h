// The game's sound clips, synthesised in code: each weapon's shot, reload
// and ready (the shotgun's reload is one shell) and the chainsaw's idle, the
// enemies' voices and footsteps, the elevator's trip and doors, the ambience
// beds (loops), the gaze buttons' hover and press, a part found, and the
// interface effects addressed by index.
//
// Synthesis is deterministic (fixed noise seeds, no engine randomness), so
// every run and every machine hears the same samples. The bank is made once
// per process on first use and its clips are shared by every scene.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

class SoundBank {
public:
    enum class WeaponStyle { Handgun, AssaultRifle, Shotgun, Magnum, Smg, Blade };
    enum class EnemyKind { Walker, Runner, Brute };
    enum class EnemyVoice { Idle, Attack, Damage, Death };
    // Loops that play under a place.
    enum class Bed { CarHum, CorridorAir, DistantMoans, LobbyTone };

    static constexpr int c_WeaponStyleCount = 6;
    static constexpr int c_EnemyKindCount = 3;
    static constexpr int c_EnemyVoiceCount = 4;
    static constexpr int c_FootstepCount = 3;  // steps of each kind, played in turn
    static constexpr int c_BedCount = 4;
    static constexpr int c_InterfaceEffectCount = 4;
    static constexpr int c_SampleRate = platform::AudioClip::c_DefaultSampleRate;

    // The shared bank, synthesised on first use.
    static const SoundBank& Get();
    // A freshly synthesised bank, independent of the shared one.
    static SoundBank Build();

    const platform::AudioClipPtr& Shot(WeaponStyle style) const;
    // The shotgun's is one shell going in, played once a shell.
    const platform::AudioClipPtr& Reload(WeaponStyle style) const;
    const platform::AudioClipPtr& Ready(WeaponStyle style) const;
    // Made to loop without a seam.
    const platform::AudioClipPtr& ChainsawIdle() const { return m_ChainsawIdle; }
    const platform::AudioClipPtr& Voice(EnemyKind kind, EnemyVoice voice) const;
    const platform::AudioClipPtr& Footstep(EnemyKind kind, int step) const;
    const platform::AudioClipPtr& ElevatorStart() const { return m_ElevatorStart; }
    // Made to loop without a seam.
    const platform::AudioClipPtr& ElevatorRun() const { return m_ElevatorRun; }
    const platform::AudioClipPtr& ElevatorEnd() const { return m_ElevatorEnd; }
    const platform::AudioClipPtr& DoorOpen() const { return m_DoorOpen; }
    const platform::AudioClipPtr& DoorClose() const { return m_DoorClose; }
    // Made to loop without a seam.
    const platform::AudioClipPtr& Ambience(Bed bed) const;
    // A gaze button: the gaze comes onto it, it is pressed.
    const platform::AudioClipPtr& GazeHover() const { return m_GazeHover; }
    const platform::AudioClipPtr& GazePress() const { return m_GazePress; }
    // A blueprint part shows on the result panel.
    const platform::AudioClipPtr& PartFound() const { return m_PartFound; }
    // 0: a window appears (swoosh), 1: soft click, 2: floor-clear fanfare,
    // 3: button press beep. Null outside 0..3.
    const platform::AudioClipPtr& InterfaceEffect(int index) const;
    // The effects in index order, as the audio manager's list takes them.
    std::vector<platform::AudioClipPtr> InterfaceEffectList() const;

    // Every clip; names are unique. Null when no clip has the name.
    const std::vector<platform::AudioClipPtr>& All() const { return m_All; }
    platform::AudioClipPtr Find(std::string_view name) const;

private:
    SoundBank() = default;
    void Add(platform::AudioClipPtr& slot, platform::AudioClipPtr clip);

    std::array<platform::AudioClipPtr, c_WeaponStyleCount> m_Shots;
    std::array<platform::AudioClipPtr, c_WeaponStyleCount> m_Reloads;
    std::array<platform::AudioClipPtr, c_WeaponStyleCount> m_Readies;
    platform::AudioClipPtr m_ChainsawIdle;
    std::array<platform::AudioClipPtr, c_EnemyKindCount * c_EnemyVoiceCount> m_Voices;
    std::array<platform::AudioClipPtr, c_EnemyKindCount * c_FootstepCount> m_Footsteps;
    platform::AudioClipPtr m_ElevatorStart;
    platform::AudioClipPtr m_ElevatorRun;
    platform::AudioClipPtr m_ElevatorEnd;
    platform::AudioClipPtr m_DoorOpen;
    platform::AudioClipPtr m_DoorClose;
    std::array<platform::AudioClipPtr, c_BedCount> m_Beds;
    platform::AudioClipPtr m_GazeHover;
    platform::AudioClipPtr m_GazePress;
    platform::AudioClipPtr m_PartFound;
    std::array<platform::AudioClipPtr, c_InterfaceEffectCount> m_Interface;
    std::vector<platform::AudioClipPtr> m_All;
};
