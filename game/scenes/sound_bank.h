// The game's sound clips, synthesised in code: weapon shots, reload and
// ready, the enemies' voices, the elevator's trip and door, and the interface
// effects addressed by index.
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
    enum class WeaponStyle { Handgun, AssaultRifle, Shotgun, Sniper, Smg, Blade };
    enum class EnemyKind { Walker, Runner, Brute };
    enum class EnemyVoice { Idle, Attack, Damage };

    static constexpr int c_WeaponStyleCount = 6;
    static constexpr int c_EnemyKindCount = 3;
    static constexpr int c_InterfaceEffectCount = 4;
    static constexpr int c_SampleRate = platform::AudioClip::c_DefaultSampleRate;

    // The shared bank, synthesised on first use.
    static const SoundBank& Get();
    // A freshly synthesised bank, independent of the shared one.
    static SoundBank Build();

    const platform::AudioClipPtr& Shot(WeaponStyle style) const;
    const platform::AudioClipPtr& Reload() const { return m_Reload; }
    const platform::AudioClipPtr& Ready() const { return m_Ready; }
    const platform::AudioClipPtr& Voice(EnemyKind kind, EnemyVoice voice) const;
    const platform::AudioClipPtr& ElevatorStart() const { return m_ElevatorStart; }
    // Made to loop without a seam.
    const platform::AudioClipPtr& ElevatorRun() const { return m_ElevatorRun; }
    const platform::AudioClipPtr& ElevatorEnd() const { return m_ElevatorEnd; }
    const platform::AudioClipPtr& DoorOpen() const { return m_DoorOpen; }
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
    platform::AudioClipPtr m_Reload;
    platform::AudioClipPtr m_Ready;
    std::array<platform::AudioClipPtr, c_EnemyKindCount * 3> m_Voices;
    platform::AudioClipPtr m_ElevatorStart;
    platform::AudioClipPtr m_ElevatorRun;
    platform::AudioClipPtr m_ElevatorEnd;
    platform::AudioClipPtr m_DoorOpen;
    std::array<platform::AudioClipPtr, c_InterfaceEffectCount> m_Interface;
    std::vector<platform::AudioClipPtr> m_All;
};
