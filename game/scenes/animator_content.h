// The animation content of the game's objects: the animator controllers of
// the enemy kinds, the elevator doors and the lobby's support character, and
// the weapons' "Fire", "Reload" and "Ready" clips.
//
// Controllers are built once per process on first use and shared by every
// copy of an object kind (they are read-only). Scenes give them to animators
// and, for the pose curves to show, name each animator's pose target:
//
//   enemies            no pose target: their states play the skeletal clips
//                      of the kind's model (Animator::SetSkeleton), cross-faded
//                      on every transition; the enemy object itself moves by
//                      root motion
//   doors              the door panel: it slides c_DoorSlide along its local
//                      +x while opening
//   support character  none: its states play the guide model's "Idle" and
//                      "Wave" clips on its skeleton
//
// Weapon clips pose the weapon's model (ClipAnimation::SetPoseTarget) or the
// weapon object: "Fire" kicks it back and up, "Reload" dips and tilts it,
// "Ready" brings it up from below.
#pragma once

#include <memory>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"

namespace platform {
class ClipAnimation;
}

class AnimatorContent {
public:
    enum class EnemyKind { Walker, Runner, Brute };
    static constexpr int c_EnemyKindCount = 3;

    // How an enemy kind plays; its controller is built from these values.
    struct EnemyMotion {
        const char* idleState;  // the state "Walking" false leads to
        const char* walkClip;   // the model's clip for "Walk": "Walk" or "Run"
        float walkSpeed;        // forward root motion, units per second
        float walkCycle;        // seconds per loop of "Walk"
        float idleCycle;        // seconds per loop of the idle state
        float attackLength;     // seconds of "Attack"
        float voiceTime;        // normalised time of "VoiceStartEvent"
        float hitTime;          // normalised time of "AttackEvent", when the blow lands
        float dieLength;        // seconds of "Die"
    };
    static const EnemyMotion& Motion(EnemyKind kind);

    // States "Walk" (initial, looping, root motion forward), the idle or
    // wind-up state, "Attack" and "Die"; parameters "Walking" (default true),
    // "Attack" and "Die". "Walking" false goes from "Walk" to the idle state and
    // true back; "Attack" plays the blow from the idle state (or from "Walk")
    // and returns to the idle state when it has played through; "Die" leads
    // from any state to the death, and the death on to "Sink", which lowers
    // the body c_SinkDepth through the floor and has no way out. The trigger
    // c_HitTrigger plays a flinch from "Walk" (at the walk's pace) or from the
    // idle state, and returns to it; an attack is never cut short by one.
    static std::shared_ptr<const platform::AnimatorController> Enemy(EnemyKind kind);
    static constexpr const char* c_HitTrigger = "Hit";
    static constexpr float c_HitSeconds = 0.3f;
    static constexpr float c_SinkSeconds = 2.4f;
    static constexpr float c_SinkDepth = 0.9f;

    // "Closed" -> "Opening" (fires "PlayOpenAudioEvent" as it starts) -> "Open"
    // while the bool "Open" is true, and "Open" -> "Closing" -> "Closed" when it
    // is false. A door finishes the movement it is in before it turns round.
    static std::shared_ptr<const platform::AnimatorController> Door();
    static constexpr float c_DoorSlide = 1.1f;
    static constexpr float c_DoorTravelSeconds = 0.9f;

    // "Idle" (looping) and "Wave" on the trigger "Wave", back to "Idle" after it.
    static std::shared_ptr<const platform::AnimatorController> SupportCharacter();

    // The weapon clips of one weapon style: seconds of each clip at speed 1,
    // the recoil (units back) and kick (degrees up) of a shot, and whether a
    // shot is a slash instead (a blade sweeps across).
    struct WeaponClipStyle {
        float fire;
        float reload;
        float ready;
        float recoil;
        float kick;
        bool slash = false;
    };
    enum class WeaponStyle { Handgun, AssaultRifle, Shotgun, Sniper, Smg, Blade };
    static WeaponClipStyle WeaponClips(WeaponStyle style);
    static platform::AnimationClip FireClip(const WeaponClipStyle& style);
    static platform::AnimationClip ReloadClip(const WeaponClipStyle& style);
    static platform::AnimationClip ReadyClip(const WeaponClipStyle& style);
    // Adds "Fire", "Reload" and "Ready" to the weapon's clip animation.
    static void AddWeaponClips(platform::ClipAnimation& animation, const WeaponClipStyle& style);
};
