// What an enemy makes heard beyond the voices its controller plays: its
// death cry (when it begins to die) and its footsteps, two a cycle of its
// walk, read from the animator's walk state and its normalised time (every
// other frame), so the steps follow whatever walk clip the figure plays. Each from a source of
// its own below the enemy (the feet and the throat), positioned in the world.
#pragma once

#include <array>
#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace platform {
class Animator;
class AudioSource;
}  // namespace platform

class EnemyController;

class EnemySounds : public platform::Component {
public:
    static constexpr int c_StepsPerCycle = 2;
    static constexpr int c_Footsteps = 3;
    static constexpr const char* c_WalkState = "Walk";

    struct Clips {
        platform::AudioClipPtr death;
        std::array<platform::AudioClipPtr, c_Footsteps> steps;
    };
    // The sources are made here, below the enemy's object.
    void Set(EnemyController& enemy, platform::Animator& animator, Clips clips, platform::AudioSource& throat,
             platform::AudioSource& feet);

    int StepsTaken() const { return m_StepsTaken; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void OnDying(EnemyController& enemy);

    EnemyController* m_Enemy = nullptr;
    platform::Animator* m_Animator = nullptr;
    platform::AudioSource* m_Throat = nullptr;
    platform::AudioSource* m_Feet = nullptr;
    Clips m_Clips;
    std::uint32_t m_WalkHash = 0;
    int m_LastStep = -1;  // the half cycle of the walk last stepped on; -1: not walking
    int m_StepsTaken = 0;
    unsigned m_Parity = 0;  // the frames (even or odd) on which it looks at the walk
    bool m_Subscribed = false;
};
