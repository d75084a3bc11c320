// WeaponController through the real frame loop: a trigger component created
// after the weapon plays the run driver's part, attempting a shot in every
// frame it is held, after the weapon's own per-frame step. Frames last 1/64 s
// so that sums of frame times are exact and "equal" can be told from "greater".
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/floors/auto_return_pool.h"
#include "game/floors/body_collider_controller.h"
#include "game/floors/enemy_controller.h"
#include "game/weapons/weapon_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/clip_animation.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/device/tracked_devices.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/instance_pool.h"

using namespace platform;
using BodyParts = BodyColliderController::BodyParts;

// Reaches the weapon's private clip player.
struct WeaponControllerProbe {
    // The probe stands outside the unnamed namespace because the weapon's class has to name this
    // very type to let it in.
    static void PlayAnimation(WeaponController& w, WeaponController::AnimationType type) {
        w.PlayAnimation(type);
    }
};

namespace {

constexpr double c_Dt = 1.0 / 64.0;
constexpr float c_ReadySec = 1.0f / 128.0f;  // over within the first frame
constexpr float c_ReloadSec = 0.25f;         // 16 frames at speed 1
constexpr float c_EffectSec = 0.25f;

// Attempts a shot in each frame while held. A null target means a shot into empty space, while the
// weapon and the pool list must be set before the trigger is first held.
struct Trigger : Component {
    WeaponController* weapon = nullptr;
    BodyColliderController* target = nullptr;
    SceneObject* reticle = nullptr;
    std::vector<InstancePool*>* pools = nullptr;
    bool held = false;
    void OnUpdate() override {
        if (held) weapon->Fire(target, reticle, *pools);
    }
};

struct WeaponEvent {
    std::uint64_t frame;
    char kind;  // 's' shot, 'r' reload
    // Rounds left after the event: the first shot from a magazine of 10 records 9, and a reload
    // records the count it has just filled up to.
    int remain;
    bool operator==(const WeaponEvent&) const = default;
    // Lets a failed comparison print an event as {frame kind remain} instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const WeaponEvent& e) {
        return os << "{" << e.frame << " " << e.kind << " " << e.remain << "}";
    }
};

// Keeps shots and reloads in one list, so a comparison checks their order against each other as
// well as their frames.
struct Recorder {
    std::vector<WeaponEvent> events;
    void Shot(WeaponController& w) { events.push_back({Time::FrameCount(), 's', w.RemainShootCount()}); }
    void Reload(WeaponController& w) { events.push_back({Time::FrameCount(), 'r', w.RemainShootCount()}); }
    int Count(char kind) const {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
};

// Collects the text of each log call whatever its level. The log is given a pointer to it, so it
// must be removed again before it goes out of scope.
struct LogCapture : LogSink {
    std::vector<std::string> lines;
    void OnLog(LogLevel, std::string_view text) override { lines.emplace_back(text); }
};

// Each call creates a clip of its own, so comparing pointers is enough to tell which sound a
// source holds.
AudioClipPtr Tone(const char* name) {
    return AudioClip::Create(name, AudioClip::c_DefaultSampleRate, std::vector<float>(4800, 0.1f));
}

// Builds weapon data at normal speeds. An interval of 0 allows a shot in each frame, and a range
// of 0 makes a gun rather than a close-combat weapon.
WeaponGradeData Grade(int magazine, float interval, float range, float power = 50.0f) {
    WeaponGradeData g;
    g.weapon_id = 1;
    g.grade = 1;
    g.magazine_count = magazine;
    g.fire_speed = 1;
    g.reload_speed = 1;
    g.shoot_interval = interval;
    g.damage_force = 200;
    g.damage_power = power;
    g.range = range;
    return g;
}

class WeaponFireTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrLevel(LogLevel::Error);
        TrackedDevices::Reset();
        // The events are static and shared by all weapons. They are subscribed before the scene
        // starts, so nothing fired during the start is missed, and released in TearDown because
        // the recorder dies with the fixture.
        WeaponController::ShotFired.Subscribe<&Recorder::Shot>(&recorder);
        WeaponController::ReloadStarted.Subscribe<&Recorder::Reload>(&recorder);
        engine.AddSystem(animation);
        engine.AddSystem(audio);
        engine.RegisterScene("s", [this](Scene& s) { Build(s); });
        engine.StartScene("s");
        enemy->Init(nullptr);
        Step(1);  // the "Ready" of the scene's start is over
    }
    void TearDown() override {
        WeaponController::ShotFired.Unsubscribe<&Recorder::Shot>(&recorder);
        WeaponController::ReloadStarted.Unsubscribe<&Recorder::Reload>(&recorder);
        // The stderr level is global too, so it is put back to Info for the tests that follow.
        Log::SetStderrLevel(LogLevel::Info);
    }

    void Build(Scene& s) {
        auto& head = s.CreateObject("Head");
        // The ray's origin, one unit behind the weapon. The effect test expects the hit effect to
        // turn towards this point.
        head.GetTransform().SetPosition({0, 0, -1});
        head.AddComponent<GazeRaycaster>().SetCamera(&head.GetTransform());
        reticle = &s.CreateObject("Mark");
        // Off the axis on purpose: an effect placed at the enemy, the weapon or the head could not
        // be mistaken for one placed here.
        reticle->GetTransform().SetPosition({0.5f, 1.0f, 4.0f});

        auto& poolRoot = s.CreateObject("Pools");
        flashPool = &s.CreateObject("Flashes", poolRoot).AddComponent<InstancePool>();
        flashPool->SetPrefab([](Scene& sc) -> SceneObject& {
            auto& flash = sc.CreateObject("Flash");  // off its place, to see the muzzle reset it
            flash.GetTransform().SetLocalPosition({1, 2, 3});
            flash.GetTransform().SetLocalEulerAngles({0, 45, 0});
            return flash;
        });
        // The index decides the use: 0 for ordinary hits, 1 for head hits and 2 for the low
        // effect, as the effect pool test spells out.
        for (int i = 0; i < 3; ++i) {
            auto& pool = s.CreateObject("Effects" + std::to_string(i), poolRoot).AddComponent<InstancePool>();
            pool.SetPrefab([](Scene& sc) -> SceneObject& {
                auto& effect = sc.CreateObject("Effect");
                effect.AddComponent<AutoReturnPool>().SetDestroySec(c_EffectSec);
                return effect;
            });
            pools.push_back(&pool);
        }

        auto& weaponObject = s.CreateObject("Weapon");
        muzzle = &s.CreateObject("Muzzle", weaponObject);
        muzzle->GetTransform().SetLocalPosition({0, 0.1f, 0.3f});
        auto& clips = weaponObject.AddComponent<ClipAnimation>();
        clips.AddClip(AnimationClip("Ready", c_ReadySec));
        clips.AddClip(AnimationClip("Reload", c_ReloadSec));
        clips.AddClip(AnimationClip("Fire", 0.05f));
        weapon = &weaponObject.AddComponent<WeaponController>();
        weapon->SetMuzzlePosition(muzzle);
        weapon->SetMuzzleFlashPool(flashPool);
        weapon->SetAudioClips(readyAudio, reloadAudio, fireAudio);

        auto& enemyObject = s.CreateObject("Enemy");
        enemyObject.GetTransform().SetPosition({0, 0, 5});
        enemy = &enemyObject.AddComponent<EnemyController>();
        enemy->Damaged.Subscribe<&WeaponFireTest::OnDamaged>(this);
        // One collider for each body part, all reporting to the same enemy, so a test picks the
        // hit zone just by choosing the target.
        for (BodyParts part : {BodyParts::Head, BodyParts::Arm, BodyParts::Body, BodyParts::Leg}) {
            auto& col = s.CreateObject("Part", enemyObject).AddComponent<BodyColliderController>();
            col.SetBodyParts(part);
            col.SetEnemyController(enemy);
            parts.push_back(&col);
        }

        trigger = &s.CreateObject("Driver").AddComponent<Trigger>();
        trigger->weapon = weapon;
        trigger->reticle = reticle;
        trigger->pools = &pools;
    }
    void OnDamaged(EnemyController&, float damage, float) { damages.push_back(damage); }

    // Returns null for a part Build did not create. A null target is a miss, so a wrong part would
    // show up as missing damage.
    BodyColliderController* Part(BodyParts part) const {
        for (auto* p : parts)
            if (p->CurrentBodyParts() == part) return p;
        return nullptr;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(c_Dt);
    }
    // Holds the trigger for `frames` frames, then lets go.
    void Hold(int frames) {
        // This counts attempts, not shots: frames in which the interval has not passed or a clip
        // blocks the weapon still use up their share.
        trigger->held = true;
        Step(frames);
        trigger->held = false;
    }
    // Copies ever made less those waiting in the pool: with three made and one free, two are in
    // use.
    std::size_t TakenFrom(const InstancePool* pool) const { return pool->CopyCount() - pool->FreeCount(); }

    Engine engine;
    AnimationSystem animation;
    AudioSystem audio;
    Recorder recorder;
    AudioClipPtr readyAudio = Tone("ready");
    AudioClipPtr reloadAudio = Tone("reload");
    AudioClipPtr fireAudio = Tone("fire");
    WeaponController* weapon = nullptr;
    Trigger* trigger = nullptr;
    EnemyController* enemy = nullptr;
    std::vector<BodyColliderController*> parts;
    SceneObject* reticle = nullptr;
    SceneObject* muzzle = nullptr;
    InstancePool* flashPool = nullptr;
    std::vector<InstancePool*> pools;
    std::vector<float> damages;
};

TEST_F(WeaponFireTest, AShotNeedsMoreThanTheIntervalSinceReadyAndSinceTheLastShot) {
    struct Case {
        float interval;
        // 0.125 s is exactly 8 frames. At frame 8 the time merely equals the interval, so the shot
        // falls on frame 9. For 0.1 s, or 6.4 frames, frame 7 is the first one past it.
        std::uint64_t firstShotFrame;  // time since ready must exceed the interval
    };
    // Frame k after Ready has k/64 s behind it ("Ready" itself is over after one frame).
    for (const Case c : {Case{0.125f, 9}, Case{1.0f / 64.0f, 2}, Case{0.1f, 7}}) {
        SCOPED_TRACE(c.interval);
        recorder.events.clear();
        const WeaponGradeData grade = Grade(10, c.interval, 0);
        weapon->Init(&grade);
        weapon->Ready();
        // Read before the first held frame, which is therefore start + 1.
        const std::uint64_t start = Time::FrameCount();
        // Just long enough for two shots: with 9 frames to the first, the 18th and last frame
        // fires the second.
        Hold(static_cast<int>(c.firstShotFrame) * 2);
        ASSERT_GE(recorder.events.size(), 2u);
        EXPECT_EQ(recorder.events[0], (WeaponEvent{start + c.firstShotFrame, 's', 9}));
        // The timer restarts at the shot: the next one is as far again.
        EXPECT_EQ(recorder.events[1], (WeaponEvent{start + 2 * c.firstShotFrame, 's', 8}));
    }
}

TEST_F(WeaponFireTest, AnEmptyMagazineReloadsOnTheNextAttemptAndShotsResumeWhenReloadEnds) {
    struct Case {
        float reloadSpeed;
        // Halved at double speed, since the clip itself stays 0.25 s long and is merely played
        // faster.
        int reloadFrames;  // frames "Reload" plays: 0.25 s at this speed
    };
    for (const Case c : {Case{1.0f, 16}, Case{2.0f, 8}}) {
        SCOPED_TRACE(c.reloadSpeed);
        recorder.events.clear();
        WeaponGradeData grade = Grade(10, 0.0f, 0);
        grade.reload_speed = c.reloadSpeed;
        weapon->Init(&grade);
        const std::uint64_t start = Time::FrameCount();
        // Ten shots, one attempt that reloads, then the clip. The last held frame is the first
        // that may fire again: frame 27 at speed 1, frame 19 at speed 2.
        Hold(11 + c.reloadFrames);
        std::vector<WeaponEvent> expected;
        for (int i = 1; i <= 10; ++i)
            expected.push_back({start + i, 's', 10 - i});
        // The event already carries 10, so the magazine is filled when the reload starts, and the
        // clip's remaining time just blocks firing.
        expected.push_back({start + 11, 'r', 10});
        // "Reload" stops in the animation step of its last frame; the next frame fires.
        expected.push_back({start + 11 + c.reloadFrames, 's', 9});
        // Comparing the whole list also rules out extra reloads or shots while the clip plays.
        EXPECT_EQ(recorder.events, expected);
        EXPECT_NEAR(weapon->GetComponent<ClipAnimation>()->GetState("Reload")->Speed(), c.reloadSpeed, 1e-6f);
    }
}

TEST_F(WeaponFireTest, ReloadOnRequestFillsTheMagazineOnceWhileTheClipPlays) {
    const WeaponGradeData grade = Grade(10, 0.0f, 0);
    weapon->Init(&grade);
    // Leaves 7 rounds, so the request below has something to fill.
    Hold(3);
    weapon->Reload();
    Step(2);
    weapon->Reload();  // refused: "Reload" is still playing
    EXPECT_EQ(recorder.Count('r'), 1);
    EXPECT_EQ(weapon->RemainShootCount(), 10);
    // These five attempts fall on frames 3 to 7 of a 16-frame clip, so the shot count must stay at
    // the three from before.
    Hold(5);  // blocked until the clip ends
    EXPECT_EQ(recorder.Count('s'), 3);
}

TEST_F(WeaponFireTest, AShotgunLoadsOneShellAtOnceAndOneMoreEveryHalfSecond) {
    // What happens around frame 20, between the first shell and the second, which is due at frame
    // 32.
    enum class Between { Nothing, Shot, Request, EmptyingShots };
    struct Case {
        const char* name;
        int shotsBefore;  // from a full magazine of 6
        // The reload clip is over by then, so a shot is possible although the next shell is still
        // on its way.
        Between atFrame20;
        std::vector<WeaponEvent> expected;  // frames relative to the reload request
    };
    // 0.5 s is 32 frames; "Reload" (16 frames) is over before the next shell.
    // A request while a shell is on its way, the empty magazine's own included,
    // loads nothing and starts no second chain.
    const std::vector<Case> cases{
        {"no shot", 4, Between::Nothing, {{0, 'r', 3}, {32, 'r', 4}, {64, 'r', 5}, {96, 'r', 6}}},
        {"a shot at frame 20",
         4,
         Between::Shot,
         {{0, 'r', 3}, {20, 's', 2}, {32, 'r', 3}, {64, 'r', 4}, {96, 'r', 5}, {128, 'r', 6}}},
        {"another request before frame 20",
         4,
         Between::Request,
         {{0, 'r', 3}, {32, 'r', 4}, {64, 'r', 5}, {96, 'r', 6}}},
        {"the trigger held on the empty magazine from frame 20",
         6,
         Between::EmptyingShots,
         {{0, 'r', 1},
          {20, 's', 0},
          {32, 'r', 1},
          {64, 'r', 2},
          {96, 'r', 3},
          {128, 'r', 4},
          {160, 'r', 5},
          {192, 'r', 6}}},
    };
    // Set once for all cases. The expected shell counts rely on the setting lasting through the
    // Init of each case.
    weapon->SetIsShotgun(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WeaponGradeData grade = Grade(6, 0.0f, 0);
        weapon->Init(&grade);
        Hold(c.shotsBefore);
        ASSERT_EQ(weapon->RemainShootCount(), 6 - c.shotsBefore);
        // Drops the shots that emptied the magazine, so the list begins with the reload request as
        // frame 0.
        recorder.events.clear();
        const std::uint64_t start = Time::FrameCount();
        weapon->Reload();
        // Nineteen frames, so the one that follows is frame 20. In the "shot" case it takes the
        // count from 3 to 2; the shells go on every 32 frames and fill the magazine at frame 128
        // instead of 96.
        Step(19);
        switch (c.atFrame20) {
            case Between::Nothing:
                break;
            case Between::Shot:
                Hold(1);
                break;
            case Between::Request:
                weapon->Reload();
                break;
            case Between::EmptyingShots:
                // The shot at frame 20 empties the magazine again. The attempts at frames 21 to 25
                // would each ask for a reload, yet the next shell must still arrive at frame 32
                // and not earlier.
                Hold(6);  // one shot, then five attempts on the empty magazine
                break;
        }
        // The longest chain ends at frame 192. Running past frame 200 also shows that no shell is
        // loaded beyond a full magazine.
        Step(200);
        std::vector<WeaponEvent> got = recorder.events;
        // Turns absolute frames into frames since the request. The list was cleared before start
        // was read, so the unsigned subtraction cannot wrap.
        for (auto& e : got)
            e.frame -= start;
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(weapon->RemainShootCount(), 6);
    }
}

// A range makes a close-combat weapon: it hits only what is nearer, never
// reloads and shows no flash. A gun's reach limits only its hits: it spends
// rounds and flashes as any gun. Without either a gun hits at any distance.
TEST_F(WeaponFireTest, RangeAndReachStopHitsAndOnlyARangeMakesACloseCombatWeapon) {
    struct Kind {
        const char* name;
        int magazine;
        float range, reach;
    };
    for (const Kind k : {Kind{"close combat", -1, 2.0f, 0.0f}, Kind{"a gun with a reach", 10, 0.0f, 2.0f},
                         Kind{"a gun", 10, 0.0f, 0.0f}}) {
        SCOPED_TRACE(k.name);
        enemy->Init(nullptr);  // full life again
        WeaponGradeData grade = Grade(k.magazine, 0.0f, k.range);
        grade.reach = k.reach;
        weapon->Init(&grade);
        const bool closeCombat = k.range > 0;
        // The range decides first, then the reach, and a weapon with neither has no limit. A
        // close-combat weapon's reach is 0 here, so the two are not tested together.
        const float limit = closeCombat ? k.range : k.reach > 0 ? k.reach : INFINITY;
        EXPECT_EQ(weapon->MagazineShootCount(), closeCombat ? INT_MAX : k.magazine);
        recorder.events.clear();
        // Compared as a difference, so flashes left on the muzzle by an earlier kind do not count
        // for this one.
        const std::size_t flashesBefore = TakenFrom(flashPool);
        trigger->target = Part(BodyParts::Body);
        for (const float distance : {1.0f, 1.9f, 2.0f, 3.5f, 40.0f}) {
            SCOPED_TRACE(distance);
            damages.clear();
            // The weapon stands at the origin, so z is its distance to the enemy. Measured from
            // the head at z = -1, the target at 1.9 would be 2.9 away and miss the limit of 2.
            enemy->GetTransform().SetPosition({0, 0, distance});
            const std::size_t effectsBefore = TakenFrom(pools[0]);
            Hold(1);
            // The limit itself is already out of range: 1.9 hits and 2.0 misses. A limited weapon
            // thus hits at two of the five distances, an unlimited gun at all five.
            const std::size_t hits = distance < limit ? 1u : 0u;
            EXPECT_EQ(damages.size(), hits);
            EXPECT_EQ(TakenFrom(pools[0]), effectsBefore + hits);
            Step(static_cast<int>(c_EffectSec * 64));  // the effect back in its pool
        }
        // A target out of range still costs a shot, so the count is five for each kind.
        EXPECT_EQ(recorder.Count('s'), 5);
        EXPECT_EQ(TakenFrom(flashPool) - flashesBefore, closeCombat ? 0u : 5u);
        if (closeCombat) {
            Hold(40);
            EXPECT_EQ(recorder.Count('r'), 0);
            // Even the unlimited magazine is counted down: 5 shots at the distances and 40 more
            // here make 45, with no reload in between.
            EXPECT_EQ(weapon->RemainShootCount(), INT_MAX - 45);
        } else {
            EXPECT_EQ(weapon->RemainShootCount(), k.magazine - 5);
        }
    }
}

TEST_F(WeaponFireTest, HeadHitsDoubleTheDamageAndEachHitUsesItsEffectPool) {
    struct Case {
        BodyParts part;
        bool lowEffect;
        float damage;
        int pool;
    };
    // A magazine of 100 keeps a reload from getting between the cases, and 40 doubles to exactly
    // 80, so the damage can be compared without a tolerance.
    const WeaponGradeData grade = Grade(100, 0.0f, 0, 40.0f);
    weapon->Init(&grade);
    for (const Case c : {Case{BodyParts::Body, false, 40, 0}, Case{BodyParts::Arm, false, 40, 0},
                         Case{BodyParts::Leg, false, 40, 0}, Case{BodyParts::Head, false, 80, 1},
                         Case{BodyParts::Head, true, 80, 2}, Case{BodyParts::Body, true, 40, 2}}) {
        // Packs both inputs into one number for the failure message: the part's value in the tens
        // and the low effect flag in the units.
        SCOPED_TRACE(static_cast<int>(c.part) * 10 + c.lowEffect);
        // Restores the enemy's life, so the damage of earlier cases cannot influence this one.
        enemy->Init(nullptr);
        damages.clear();
        weapon->SetIsLowEffect(c.lowEffect);
        trigger->target = Part(c.part);
        std::vector<std::size_t> before;
        for (auto* p : pools)
            before.push_back(TakenFrom(p));
        Hold(1);
        EXPECT_EQ(damages, std::vector<float>{c.damage});
        // All three pools are checked, so an effect taken from a second pool fails as well. The
        // low effect takes precedence over the head effect but leaves the doubled damage alone.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TakenFrom(pools[i]), before[i] + (i == c.pool ? 1u : 0u)) << "pool " << i;
        Step(static_cast<int>(c_EffectSec * 64));  // every effect back by now
    }
}

TEST_F(WeaponFireTest, TheHitEffectSitsAtTheReticleFacesTheRayAndReturnsWithTheWeapon) {
    const WeaponGradeData grade = Grade(100, 0.0f, 0);
    weapon->Init(&grade);
    trigger->target = Part(BodyParts::Body);
    Hold(1);
    ASSERT_EQ(TakenFrom(pools[0]), 1u);
    SceneObject* effect = nullptr;
    // Copies sit at the scene's root and are known by the prefix "Effect#". The pool objects named
    // Effects0 to Effects2 do not match, and the active check skips copies that have been
    // returned.
    for (auto* root : engine.ActiveScene()->Roots())
        if (root->Name().rfind("Effect#", 0) == 0 && root->ActiveSelf()) effect = root;
    ASSERT_NE(effect, nullptr);
    const Vector3 at = effect->GetTransform().Position();
    EXPECT_NEAR(glm::distance(at, reticle->GetTransform().Position()), 0.0f, 1e-5f);
    const Vector3 toHead = glm::normalize(Vector3(0, 0, -1) - at);
    // Two unit vectors have a dot product of 1 when they point the same way, so the effect must
    // face back along the line to the head.
    EXPECT_NEAR(glm::dot(effect->GetTransform().Forward(), toHead), 1.0f, 1e-4f);

    // The effect lasts 16 frames after the hit: after 15 it must still be visible, and the next
    // one returns it to the pool.
    Step(static_cast<int>(c_EffectSec * 64) - 1);
    EXPECT_TRUE(effect->ActiveSelf());
    Step(1);
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_EQ(TakenFrom(pools[0]), 0u);

    // The return is the weapon's routine: switching the weapon out ends it.
    Hold(1);
    weapon->GetObject().SetActive(false);
    // Twice the effect's lifetime passes, and the copy is still out because nothing is left
    // running to return it.
    Step(32);
    EXPECT_EQ(TakenFrom(pools[0]), 1u);
}

TEST_F(WeaponFireTest, EveryShotOfALongRangeWeaponPutsAFlashOnTheMuzzle) {
    const WeaponGradeData grade = Grade(100, 0.0f, 0);
    weapon->Init(&grade);
    Hold(3);  // into empty space: still shots, still flashes
    EXPECT_EQ(recorder.Count('s'), 3);
    EXPECT_EQ(flashPool->CopyCount(), 3u);
    // The flashes become children of the muzzle and so move with it. They are all still there
    // after three shots, one copy for each.
    EXPECT_EQ(muzzle->GetTransform().ChildCount(), 3u);
    for (auto* child : muzzle->GetTransform().Children()) {
        // The prefab starts at (1, 2, 3) and is turned by 45 degrees, so zero here proves that the
        // muzzle reset it.
        EXPECT_EQ(child->LocalPosition(), Vector3(0, 0, 0));
        // A quaternion and its negative describe the same rotation, hence the absolute value: a w
        // of 1 or -1 means no rotation.
        EXPECT_NEAR(std::abs(child->LocalRotation().w), 1.0f, 1e-6f);
    }
    EXPECT_TRUE(damages.empty());
}

TEST_F(WeaponFireTest, InitWithNothingKeepsTheDefaultsAndTheFirstAttemptReloadsToTen) {
    weapon->Init(nullptr);
    EXPECT_EQ(weapon->MagazineShootCount(), 10);
    // Without grade data the magazine size is 10 but no round is loaded, which is why the first
    // attempt that gets past the interval reloads instead of firing.
    EXPECT_EQ(weapon->RemainShootCount(), 0);
    EXPECT_FLOAT_EQ(weapon->DamagePower(), 50.0f);
    EXPECT_FLOAT_EQ(weapon->DamageForce(), 300.0f);
    EXPECT_TRUE(std::isinf(weapon->Range()));
    // The 0.1 s interval passes at frame 7; that attempt reloads.
    Hold(7);
    EXPECT_EQ(recorder.events, (std::vector<WeaponEvent>{{7, 'r', 10}}));
}

TEST_F(WeaponFireTest, SwitchingAWeaponInReadiesItWithItsSoundAndBlocksFiring) {
    const WeaponGradeData grade = Grade(10, 0.0f, 0);
    weapon->Init(&grade);
    Hold(2);
    weapon->GetObject().SetActive(false);
    Step(20);
    weapon->GetObject().SetActive(true);
    // No frame runs between switching on and these checks, so sound, clip and timer must all be
    // set by the activation itself.
    AudioSource* source = weapon->GetAudioSource();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Clip(), readyAudio);
    EXPECT_TRUE(weapon->GetComponent<ClipAnimation>()->IsPlaying("Ready"));
    EXPECT_EQ(weapon->ShootLeftTime(), 0.0f);
    // Two of ten rounds were fired before the switch. Readying the weapon must not refill it.
    EXPECT_EQ(weapon->RemainShootCount(), 8);  // the magazine stayed with the weapon
}

TEST_F(WeaponFireTest, PlayAnimationSetsClipSpeedLayerAndSoundAndIgnoresUnknownTypes) {
    using Type = WeaponController::AnimationType;
    WeaponGradeData grade = Grade(10, 0.0f, 0);
    // Fire, reload and ready speeds all differ, so a clip that took its speed from the wrong field
    // would be noticed.
    grade.fire_speed = 1.5f;
    grade.reload_speed = 0.5f;
    weapon->Init(&grade);
    Step(1);
    auto* clips = weapon->GetComponent<ClipAnimation>();
    AudioSource* source = weapon->GetAudioSource();
    struct Case {
        Type type;
        const char* clip;
        float speed;
        AudioClipPtr sound;
    };
    for (const Case& c :
         {Case{Type::Fire, "Fire", 1.5f, fireAudio}, Case{Type::Reload, "Reload", 0.5f, reloadAudio},
          Case{Type::Ready, "Ready", 1.0f, readyAudio}}) {
        SCOPED_TRACE(c.clip);
        WeaponControllerProbe::PlayAnimation(*weapon, c.type);
        // Starting one clip must stop the others: each of the three names is checked, and just the
        // requested one may be playing.
        for (const char* name : {"Fire", "Reload", "Ready"})
            EXPECT_EQ(clips->IsPlaying(name), std::string(name) == c.clip) << name;
        const AnimationState* state = clips->GetState(c.clip);
        // No frame has run since the call, so the clip must stand at its very beginning.
        EXPECT_EQ(state->Time(), 0.0f);
        EXPECT_EQ(state->Layer(), 1);
        EXPECT_FLOAT_EQ(state->Speed(), c.speed);
        EXPECT_EQ(source->Clip(), c.sound);
        EXPECT_FLOAT_EQ(source->Volume(), 0.3f);
        EXPECT_TRUE(source->IsPlaying());
    }

    // Gives the unknown type something to disturb: this clip and its sound must be the ones still
    // set at the end.
    WeaponControllerProbe::PlayAnimation(*weapon, Type::Fire);
    LogCapture log;
    Log::AddSink(&log);
    // The value 3 matches none of the types handled above. The call must log one line and return
    // without touching the clip or the sound.
    WeaponControllerProbe::PlayAnimation(*weapon, static_cast<Type>(3));
    Log::RemoveSink(&log);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Not found anim"});
    EXPECT_TRUE(clips->IsPlaying("Fire"));
    EXPECT_EQ(source->Clip(), fireAudio);
}

}  // namespace
