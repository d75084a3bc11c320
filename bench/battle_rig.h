// A headless game with every engine system, for measuring and checking the
// battle frame: the real main scene, reached through the real flow (a store
// with the tutorials done and a floor to load), held on a floor whose script
// never ends so that exactly the enemies the rig places are on the field.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/animation/animation_system.h"
#include "platform/app/engine_trace.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/device/input_queue.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/physics/physics_system.h"

class EnemyController;
namespace platform {
class Transform;
}
class MainGameManager;
namespace platform {
class Collider;
class InstancePool;
class SceneObject;
}  // namespace platform

class BattleRig {
public:
    static constexpr double c_FrameSeconds = 1.0 / 60.0;

    // `enterBattle` false leaves the run in floor selection (for reloads).
    explicit BattleRig(bool enterBattle = true);
    ~BattleRig();
    BattleRig(const BattleRig&) = delete;
    BattleRig& operator=(const BattleRig&) = delete;

    platform::Engine& GetEngine() { return m_Engine; }
    platform::InputQueue& Input() { return m_Input; }
    platform::AudioSystem& Audio() { return m_Audio; }
    MainGameManager* Driver() const;

    // Puts exactly `count` enemies, taken from the scene's enemy pools in turn,
    // on the field walking in; the touchpad is held and, as a headset would,
    // the head is turned before every frame so that the gaze ray meets the
    // head of the enemy in front. Enemies that would die from the shots are given life enough to
    // stay for the whole measurement.
    void Field(int count);
    // Field(count), then one whole walk-in so that every cache, pool and
    // buffer has settled, rewound.
    void Settle(int count);
    // Moves every fielded enemy back to its starting point, walking, before
    // any reaches the player.
    void Rewind();
    // Frames between rewinds that keep every enemy away from the player.
    static constexpr int c_RewindFrames = 90;

    void Step(int frames = 1, double frameSeconds = c_FrameSeconds);

    // The holding floor's assets folder and the data folder of the run.
    static std::filesystem::path MakeAssets(const std::filesystem::path& root);

private:
    struct Placed {
        platform::SceneObject* object;
        EnemyController* controller;
        platform::InstancePool* pool;
        float x;
        float z;
    };
    void Clear();
    void Place(Placed& placed);
    void AimHead();

    std::filesystem::path m_Root;
    platform::InputQueue m_Input;
    platform::TrackingSystem m_Tracking;
    platform::GazeSystem m_Gaze;
    platform::PhysicsSystem m_Physics;
    platform::AnimationSystem m_Animation;
    platform::AudioSystem m_Audio;
    platform::Engine m_Engine;
    std::unique_ptr<platform::EngineTrace> m_Trace;
    std::vector<platform::InstancePool*> m_Pools;
    std::vector<Placed> m_Placed;
    // The rig's head, and the head collider the headset keeps it turned to.
    platform::Transform* m_Head = nullptr;
    platform::SceneObject* m_Target = nullptr;
    const platform::Collider* m_TargetCollider = nullptr;
    bool m_Held = false;
};
