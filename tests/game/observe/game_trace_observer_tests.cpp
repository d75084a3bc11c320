// The game's trace events from a small scene played frame by frame: sound
// effects and snapshot changes, an enemy's spawn, hits by body part under the
// gaze, death and return to the pool, the player's strikes, shots and a
// reload, each written once and only while the observer's scene is active.
#include "game/observe/game_trace_observer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/floors/enemy_controller.h"
#include "game/floors/level_manager.h"
#include "game/player/player_controller.h"
#include "game/scenes/animator_content.h"
#include "game/scenes/mixer_content.h"
#include "game/weapons/weapon_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/clip_animation.h"
#include "platform/app/trace.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/device/tracked_devices.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/gaze_target.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/sphere_collider.h"

using namespace platform;
using Part = BodyColliderController::BodyParts;

namespace {

constexpr double c_Frame = 1.0 / 60.0;

// The game's events since the last call, one line each: "ev key=value ...".
std::vector<std::string> TakeGameEvents() {
    static const std::string_view c_Game[] = {"sfx",   "sound",   "snapshot", "spawn", "hit",
                                              "death", "despawn", "player",   "shot",  "reload"};
    std::vector<std::string> out;
    for (const TraceRecord& r : Trace::Records()) {
        if (std::find(std::begin(c_Game), std::end(c_Game), r.ev) == std::end(c_Game)) continue;
        std::string line = r.ev;
        for (const TraceField& f : r.fields)
            line += " " + f.key + "=" + f.text;
        out.push_back(line);
    }
    // The base plus the current count is the index just past the newest record, so events outside
    // the list are dropped as well and never pile up between calls.
    Trace::DropRecordsBefore(Trace::RecordBase() + Trace::Records().size());
    return out;
}

class GameTraceObserverTest : public ::testing::Test {
protected:
    // The observer is attached before the first scene starts, so it meets that scene through the
    // normal activation path. Whatever start-up traces is drained at the end, and each test begins
    // with an empty list.
    void SetUp() override {
        TrackedDevices::Reset();
        Log::SetEchoToStderr(false);
        Trace::SetRecording(true);
        for (FrameSystem* s : std::initializer_list<FrameSystem*>{&physics, &gaze, &animation, &audio})
            engine.AddSystem(*s);
        GameTraceObserver::Attach(engine);
        engine.RegisterScene("s", [this](Scene& s) { Build(s); });
        engine.StartScene("s");
        TakeGameEvents();
    }
    // Recording and the stderr echo are static settings that outlive the fixture, so both are put
    // back for the tests that run afterwards.
    void TearDown() override {
        Trace::SetRecording(false);
        Log::SetEchoToStderr(true);
    }

    void Build(Scene& s) {
        auto& mixer = s.CreateObject("Mixer").AddComponent<MixerContent>();
        audioManager = &s.CreateObject("AudioManager").AddComponent<AudioManager>();
        audioManager->SetAudioMixer(&mixer.Mixer());
        audioManager->SetSnapshots(&mixer.Normal(), &mixer.Battle(), &mixer.Pinch());
        // List order gives the effect index: 0 is swoosh, 1 is beep, and 7 is outside the list.
        audioManager->SetSEList({AudioClip::Create("swoosh", 48000, std::vector<float>(4800)),
                                 AudioClip::Create("beep", 48000, std::vector<float>(4800))});

        auto& playerObject = s.CreateObject("Player");
        playerObject.SetTag("Player");
        player = &playerObject.AddComponent<PlayerController>();

        camera = &s.CreateObject("Camera").GetTransform();
        camera->SetPosition({0, 1.6f, 0});
        camera->GetObject().AddComponent<GazeRaycaster>().SetCamera(camera);

        level = &s.CreateObject("Level").AddComponent<LevelManager>();

        // An enemy five metres ahead with a head at eye level and a body below.
        auto& pool = s.CreateObject("EnemyPool");
        // Being a child of the pool gives the enemy the path EnemyPool/Walker#0 that the expected
        // events carry.
        auto& enemyObject = s.CreateObject("Walker#0", pool);
        enemyObject.GetTransform().SetPosition({0, 0, 5});
        // Must be set before the AddPart calls, which hand this pointer to every body part.
        enemy = &enemyObject.AddComponent<EnemyController>();
        // With the camera at height 1.6 and no rotation, the gaze runs through the centre of the
        // head. The body sphere, 1.0 high with radius 0.25, reaches only 1.25, so the level gaze
        // passes over it.
        AddPart(s, enemyObject, "Head", Part::Head, 1.6f);
        AddPart(s, enemyObject, "Body", Part::Body, 1.0f);

        // Weapon 3, named as the scene names its weapon objects.
        auto& w = s.CreateObject("Weapon03");
        auto& clips = w.AddComponent<ClipAnimation>();
        AnimatorContent::AddWeaponClips(clips,
                                        AnimatorContent::WeaponClips(AnimatorContent::WeaponStyle::Handgun));
        weapon = &w.AddComponent<WeaponController>();
    }
    // Builds one part that the gaze can hit: a collider, a gaze target and the link back to the
    // enemy. Only the head is remembered, because the tests fire at nothing else.
    void AddPart(Scene& s, SceneObject& enemyObject, const char* name, Part part, float height) {
        auto& o = s.CreateObject(name, enemyObject);
        o.GetTransform().SetLocalPosition({0, height, 0});
        o.AddComponent<SphereCollider>().SetRadius(0.25f);
        o.AddComponent<GazeTarget>();
        auto& b = o.AddComponent<BodyColliderController>();
        b.SetBodyParts(part);
        b.SetEnemyController(enemy);
        if (part == Part::Head) head = &b;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(c_Frame);
    }
    // Plays the level's role in a spawn: the enemy is initialised first, then the level's event is
    // raised with the kind. The enemy has its full life again by the time handlers hear of it.
    void Spawn(int kind) {
        enemy->Init(nullptr);
        level->EnemySpawned.Raise(enemy->GetObject(), kind);
    }

    // The systems are declared before the engine that holds references to them. Members are
    // destroyed in reverse order, so the engine goes first, while its systems still exist.
    PhysicsSystem physics;
    GazeSystem gaze;
    AnimationSystem animation;
    AudioSystem audio;
    Engine engine;
    // Not owned: Build fills these with objects of scene "s", so they are of use only while that
    // scene lives.
    AudioManager* audioManager = nullptr;
    PlayerController* player = nullptr;
    Transform* camera = nullptr;
    LevelManager* level = nullptr;
    EnemyController* enemy = nullptr;
    BodyColliderController* head = nullptr;
    WeaponController* weapon = nullptr;
};

// The source's sound event comes before the manager's sfx event for the same PlaySE call.
TEST_F(GameTraceObserverTest, AudioEvents) {
    audioManager->PlaySE(1);
    audioManager->PlaySE(7);  // not in the list: nothing plays, nothing is traced
    audioManager->ChangeSnapshot(AudioManager::SnapshotState::Battle, 7.0f);
    // Asking for the current state again traces nothing, even with another fade time; only the
    // change to Pinch adds a line.
    audioManager->ChangeSnapshot(AudioManager::SnapshotState::Battle, 1.0f);
    audioManager->ChangeSnapshot(AudioManager::SnapshotState::Pinch, 1.0f);
    EXPECT_EQ(TakeGameEvents(), (std::vector<std::string>{
                                    "sound path=AudioManager clip=beep",
                                    "sfx index=1",
                                    "snapshot state=Battle fade=7",
                                    "snapshot state=Pinch fade=1",
                                }));
}

// Life starts at 300. The head shot takes 2 x 120 = 240 and leaves 60, the plain strike leaves 50,
// and the second head shot ends at -190, since life is not clamped at zero.
TEST_F(GameTraceObserverTest, AFightFromSpawnToReturn) {
    Spawn(2);
    WeaponGradeData grade;
    grade.magazine_count = 2;
    grade.fire_speed = grade.reload_speed = 1.0f;
    grade.shoot_interval = 0.1f;
    grade.damage_power = 120.0f;
    weapon->Init(&grade);
    Step(60);                         // the weapon readies itself first
    weapon->Fire(head, nullptr, {});  // head: double damage
    // The traced part follows the gaze, not the damage call. Turning a quarter circle away and
    // stepping one frame lets the raycaster lose the head before the next strike.
    camera->SetEulerAngles({0, 90, 0});
    Step();
    enemy->Damage(0.0f, 10.0f);  // not from the gaze: no part
    camera->SetEulerAngles({0, 0, 0});
    // Ten frames are about 0.17 s, longer than the 0.1 s shoot interval, and they also bring the
    // gaze back onto the head.
    Step(10);
    weapon->Fire(head, nullptr, {});
    Step(10);
    weapon->Fire(head, nullptr, {});  // empty: reloads instead
    // 100 - 30 = 70. The many frames that follow must add no further player line.
    player->Damage(30.0f);
    // 160 frames are about 2.67 s, enough to pass the 2.5 s wait before the enemy returns to the
    // pool.
    Step(160);  // the death state is skipped without an animator; 2.5 s after it
    // Whole lists are compared, so a wrong order, a repeated event or an extra one fails as surely
    // as a missing one.
    EXPECT_EQ(TakeGameEvents(), (std::vector<std::string>{
                                    "spawn path=EnemyPool/Walker#0 kind=2 pos=[0,0,5]",
                                    "shot weapon=3 remain=1",
                                    "hit path=EnemyPool/Walker#0 part=Head damage=240 life=60",
                                    "hit path=EnemyPool/Walker#0 part=None damage=10 life=50",
                                    "shot weapon=3 remain=0",
                                    "hit path=EnemyPool/Walker#0 part=Head damage=240 life=-190",
                                    "death path=EnemyPool/Walker#0",
                                    "reload weapon=3 remain=2",
                                    "player hp=70",
                                    "despawn path=EnemyPool/Walker#0",
                                }));

    // Taken again from the pool: followed once more, and only once.
    enemy->GetObject().SetActive(true);
    // Init restores the life, hence 300 - 5 = 295 below. A subscription left over from the first
    // life would show up here as a doubled line.
    Spawn(0);
    // One frame lets the gaze find the head again, which is why the direct strike below is traced
    // with part=Head.
    Step();
    enemy->Damage(0.0f, 5.0f);
    EXPECT_EQ(TakeGameEvents(), (std::vector<std::string>{
                                    "spawn path=EnemyPool/Walker#0 kind=0 pos=[0,0,5]",
                                    "hit path=EnemyPool/Walker#0 part=Head damage=5 life=295",
                                }));
}

TEST_F(GameTraceObserverTest, FollowsTheSceneThatBecomesActive) {
    // Counted while the observer already follows scene "s", so moving to the next scene must leave
    // the number unchanged.
    const std::size_t handlers = AudioSource::Started.HandlerCount();
    engine.RegisterScene("next", [](Scene& s) {
        s.CreateObject("Beeper").AddComponent<AudioManager>().SetSEList(
            {AudioClip::Create("chime", 48000, std::vector<float>(4800))});
    });
    engine.StartScene("next");
    EXPECT_EQ(AudioSource::Started.HandlerCount(), handlers) << "subscribed once, not once per scene";
    TakeGameEvents();
    // Looked up in the active scene because the fixture's audioManager pointer belongs to the
    // previous one.
    engine.ActiveScene()->FindObjectOfType<AudioManager>()->PlaySE(0);
    EXPECT_EQ(TakeGameEvents(), (std::vector<std::string>{"sound path=Beeper clip=chime", "sfx index=0"}));
}

// Uses no fixture, so that the only engine and observer are those of the inner block and their end
// can be watched.
TEST(GameTraceObserverLifetime, LetsGoOfEverythingWithItsEngine) {
    // These events are static and shared by the whole process. The audio source's count is
    // compared with its starting value, while the other two are expected to have no handlers
    // outside the block.
    const std::size_t before = AudioSource::Started.HandlerCount();
    {
        Engine engine;
        GameTraceObserver::Attach(engine);
        // An empty scene is enough: the subscriptions are to static events and need no weapon or
        // audio object.
        engine.RegisterScene("s", [](Scene&) {});
        engine.StartScene("s");
        EXPECT_EQ(AudioSource::Started.HandlerCount(), before + 1);
        EXPECT_EQ(WeaponController::ShotFired.HandlerCount(), 1u);
    }
    // The engine has been destroyed at the closing brace, and the observer's handlers must have
    // gone with it.
    EXPECT_EQ(AudioSource::Started.HandlerCount(), before);
    EXPECT_EQ(AudioManager::SEStarted.HandlerCount(), 0u);
    EXPECT_EQ(WeaponController::ShotFired.HandlerCount(), 0u);
}

}  // namespace
