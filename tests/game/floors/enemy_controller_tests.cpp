// Enemies driven frame by frame through the engine: the walk in, the wind-up
// on touching the player, the strikes, giving up out of reach, pushes, damage
// and death, and the return to the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "floors_fixture.h"
#include "game/player/player_controller.h"
#include "game/scenes/sound_bank.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/physics/rigidbody.h"

using platform::Vector3;
using Kind = EnemyPrefabs::Kind;
using State = EnemyController::ActionState;

namespace {

// Notes when each strike lands and how hard. It is subscribed by address, so it must be
// unsubscribed before it goes out of scope.
struct StrikeRecorder {
    std::vector<double> times;
    std::vector<float> damages;
    void OnStrike(PlayerController&, float damage) {
        times.push_back(platform::Time::Now());
        damages.push_back(damage);
    }
};

platform::Animator& AnimatorOf(EnemyController& e) {
    return *e.GetComponent<platform::Animator>();
}
platform::AudioSource& VoiceOf(EnemyController& e) {
    return *e.GetComponent<platform::AudioSource>();
}
const platform::AudioClipPtr& Voice(Kind kind, SoundBank::EnemyVoice voice) {
    // The cast holds only while EnemyPrefabs::Kind and SoundBank::EnemyKind list the kinds with
    // the same values.
    return SoundBank::Get().Voice(static_cast<SoundBank::EnemyKind>(kind), voice);
}
Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

}  // namespace

TEST_F(FloorsTest, EachKindWalksInStrikesInReachDiesAndReturnsToItsPool) {
    constexpr double c_Tolerance = 3 * c_Frame;
    for (const Kind kind : {Kind::Walker, Kind::Runner, Kind::Brute}) {
        SCOPED_TRACE(EnemyPrefabs::Name(kind));
        const auto tuning = EnemyPrefabs::Tuning(kind);
        const auto& motion = AnimatorContent::Motion(kind);
        auto& pool = MakePool(kind);
        EnemyController& enemy = Spawn(pool, {3, 0, 4});
        platform::Transform& t = enemy.GetTransform();
        StrikeRecorder strikes;
        player->Damaged.Subscribe<&StrikeRecorder::OnStrike>(&strikes);

        // Turns to the player about the vertical axis, then moves by root motion.
        Step();
        // The player stands at the origin, so the direction to it is the negated position. A dot
        // product above 0.999 allows about 2.5 degrees of error.
        EXPECT_GT(glm::dot(t.Forward(), glm::normalize(-t.Position())), 0.999f);
        const Vector3 start = t.Position();
        StepSeconds(0.5);
        const float perSecond = glm::length(t.Position() - start) / 0.5f;
        EXPECT_NEAR(perSecond, motion.walkSpeed * tuning.animationSpeed, 0.05f);
        EXPECT_FLOAT_EQ(t.Position().y, 0.0f);

        // Touching the player stops the walk and starts the wind-up within reach.
        ASSERT_GE(StepUntil([&] { return enemy.State() == State::Attack; }, 15.0), 0.0);
        // StepUntil checks its condition before each step, so this is the time of the first frame
        // that shows the attack, and the strike times below are measured from it.
        const double contact = platform::Time::Now();
        EXPECT_FALSE(AnimatorOf(enemy).GetBool("Walking"));
        EXPECT_LE(glm::distance(t.Position(), player->GetTransform().Position()), enemy.Range());
        EXPECT_GT(glm::length(Flat(t.Position())), 1.0f) << "stops at the elevator's door line";

        // Parting and touching again during the wind-up starts no second one.
        StepSeconds(tuning.attackForWaitTime * 0.5);
        // Half-way through the wind-up the player leaves for three frames and comes back. A
        // restarted wind-up would show as a late first strike in the timing check below.
        player->GetTransform().SetPosition({0, 0, -1.5f});
        StepSeconds(3 * c_Frame);
        player->GetTransform().SetPosition({0, 0, 0});

        // The blow lands at the attack animation's hit time after the wind-up,
        // then again after the pause, a new wind-up and the lead-in.
        const double leadIn = motion.attackLength * motion.hitTime / tuning.animationSpeed;
        // The hit time is a fraction of the attack animation, and a faster animation shortens it:
        // a 2 s attack with hit time 0.5 at speed 2 lands 0.5 s in. The first strike has no pause
        // before it, so only the gap between strikes includes attackLoopTime.
        const double cycle = tuning.attackLoopTime + tuning.attackForWaitTime + leadIn;
        ASSERT_GE(StepUntil([&] { return strikes.times.size() == 2; }, 20.0), 0.0);
        EXPECT_NEAR(strikes.times[0] - contact, tuning.attackForWaitTime + leadIn, c_Tolerance);
        EXPECT_NEAR(strikes.times[1] - strikes.times[0], cycle, c_Tolerance);
        EXPECT_EQ(strikes.damages[0], static_cast<float>(tuning.damagePower));
        EXPECT_EQ(VoiceOf(enemy).Clip(), Voice(kind, SoundBank::EnemyVoice::Attack));
        EXPECT_EQ(enemy.State(), State::Attack);

        // Death: the body stays for the death animation and then 2.5 s more.
        const float idleCountdown = enemy.IdleVoiceRemainSec();
        // One point more than the remaining life, because a hit that brings life to exactly 0 does
        // not kill. Force 0 keeps a push out of this part.
        Hit(enemy, 0, enemy.Life() + 1);
        const double died = platform::Time::Now();
        EXPECT_EQ(enemy.State(), State::Die);
        // Playback speed shortens the animation but not the time the body lies there: a 3 s
        // animation at speed 1.5 with a DieTime of 2.5 gives 2 + 2.5 = 4.5 s.
        const double stays = motion.dieLength / tuning.animationSpeed + enemy.DieTime();
        const double gone = StepUntil([&] { return !enemy.GetObject().ActiveInHierarchy(); }, 10.0);
        ASSERT_GE(gone, 0.0);
        EXPECT_NEAR(platform::Time::Now() - died, stays, c_Tolerance);
        EXPECT_EQ(strikes.times.size(), 2u) << "no strikes while dying";
        // The pool has built one instance so far, so one free copy means that the dead enemy
        // itself came back, and the next Spawn must return the same address.
        EXPECT_EQ(pool.FreeCount(), 1u);
        EXPECT_EQ(enemy.State(), State::Die) << "keeps its state until the next spawn";
        EXPECT_EQ(enemy.IdleVoiceRemainSec(), idleCountdown) << "the countdown pauses outside the walk";

        // The next spawn reuses the instance and starts walking afresh.
        EnemyController& again = Spawn(pool, {0, 0, 6});
        EXPECT_EQ(&again, &enemy);
        EXPECT_EQ(again.State(), State::Walk);
        EXPECT_EQ(again.Life(), tuning.maxLife);
        EXPECT_EQ(again.IdleVoiceRemainSec(), idleCountdown) << "a spawn does not reset the countdown";
        Step();
        EXPECT_EQ(AnimatorOf(again).CurrentStateName(), "Walk");
        pool.GiveBack(again.GetObject());
        // The recorder belongs to this round of the loop while the player outlives it, so the
        // subscription has to end here.
        player->Damaged.Unsubscribe<&StrikeRecorder::OnStrike>(&strikes);
        player->Init();
    }
}

TEST_F(FloorsTest, OutOfReachAfterTheWindUpItLogsTheDistanceAndWalksAgain) {
    EnemyController& enemy = Spawn(Kind::Walker, {0, 0, 3});
    ASSERT_GE(StepUntil([&] { return enemy.State() == State::Attack; }, 10.0), 0.0);
    const float countdown = enemy.IdleVoiceRemainSec();

    // The player steps out of reach during the wind-up.
    player->GetTransform().SetPosition({0, 0, -4});
    // Empties the log so that the single line expected below can only come from giving up the
    // attack.
    log.lines.clear();
    // The player moved in the frame of contact, so the time StepUntil returns is the length of the
    // whole wind-up.
    const double windUp = StepUntil([&] { return enemy.State() != State::Attack; }, 10.0);
    EXPECT_NEAR(windUp, enemy.AttackForWaitTime(), 2 * c_Frame);
    EXPECT_EQ(enemy.IdleVoiceRemainSec(), countdown) << "no idle voice countdown while winding up";
    EXPECT_NE(VoiceOf(enemy).Clip(), Voice(Kind::Walker, SoundBank::EnemyVoice::Idle));

    EXPECT_EQ(enemy.State(), State::Walk);
    EXPECT_TRUE(AnimatorOf(enemy).GetBool("Walking"));
    ASSERT_EQ(log.lines.size(), 1u);
    const float distance = glm::distance(enemy.GetTransform().Position(), player->GetTransform().Position());
    // The logged line starts with the distance, which std::stof reads; any text after the number
    // is ignored.
    EXPECT_NEAR(std::stof(log.lines[0]), distance, 0.02f);
    EXPECT_GT(distance, enemy.Range());

    // It walks on, the countdown running again, and a new contact winds up anew.
    const Vector3 before = enemy.GetTransform().Position();
    StepSeconds(0.5);
    EXPECT_LT(enemy.IdleVoiceRemainSec(), countdown);
    // The player is at z = -4, so walking towards it lowers z.
    EXPECT_LT(enemy.GetTransform().Position().z, before.z);
    EXPECT_GE(StepUntil([&] { return enemy.State() == State::Attack; }, 10.0), 0.0);
    EXPECT_FALSE(AnimatorOf(enemy).GetBool("Walking"));
}

TEST_F(FloorsTest, PushStrengthFallsWithDistanceFromTheOriginAndTurnsNegative) {
    struct Case {
        Vector3 at;
        float force;
        float strength;  // expected; the force added is position x strength
        bool logged;
    };
    // The expected strengths follow force x (1 - distance / 5): 300 at distance 2.5 gives 150, at
    // 5 gives 0, and at 6 gives -60, which pulls the enemy back towards the origin. The position
    // is then multiplied in, so 150 at x = 2.5 adds a force of 375, and at the origin nothing is
    // added although 300 is logged. A strength of 0 is logged too; only a hit with force 0 logs
    // nothing.
    const Case cases[] = {
        {{2.5f, 0, 0}, 300, 150, true}, {{0, 0, 6}, 300, -60, true},      {{0, 0, 0}, 300, 300, true},
        {{3, 0, 4}, 300, 0, true},      {{0.6f, 0, 0.8f}, 100, 80, true}, {{2.5f, 0, 0}, 0, 0, false},
    };
    player->GetTransform().SetPosition({0, 0, -50});
    // Speed 0 holds the walk still, so the position the push reads is the one set.
    auto tuning = EnemyPrefabs::Tuning(Kind::Walker);
    tuning.animationSpeed = 0;
    auto& pool = MakePool(Kind::Walker, tuning);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.z << " force " << c.force);
        EnemyController& enemy = Spawn(pool, c.at);
        auto& body = *enemy.GetComponent<platform::Rigidbody>();
        // With mass 1, no drag and no starting velocity, one step leaves a velocity of force x
        // c_Frame, so dividing by c_Frame below gives the force back. The pool reuses the
        // instance, so these are set again for each case.
        body.SetMass(1);
        body.SetDrag(0);
        body.SetVelocity({0, 0, 0});
        log.lines.clear();
        Hit(enemy, c.force, 10);
        Step();  // the force acts in the next physics step
        const Vector3 force = body.Velocity() / static_cast<float>(c_Frame);
        const Vector3 expected = c.at * c.strength;
        EXPECT_NEAR(force.x, expected.x, 0.05f);
        EXPECT_NEAR(force.z, expected.z, 0.05f);
        if (c.logged) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_FLOAT_EQ(std::stof(log.lines[0]), c.strength);
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
        // 300 less the 10 dealt, in each case, which also shows that a reused enemy starts again
        // with full life.
        EXPECT_EQ(enemy.Life(), 290.0f);
        pool.GiveBack(enemy.GetObject());
    }
}

namespace {
// Counts the Damaged events and keeps the life reported by the latest one.
struct HitRecorder {
    int hits = 0;
    float lastLife = 0;
    void OnHit(EnemyController&, float, float life) {
        ++hits;
        lastLife = life;
    }
};
}  // namespace

TEST_F(FloorsTest, LifeAtZeroStillFightsTheNextHitKillsAndHitsWhileDyingChangeNothing) {
    // Far enough away that the enemy makes no contact here, so its state stays Walk until it dies.
    player->GetTransform().SetPosition({0, 0, -50});
    EnemyController& enemy = Spawn(Kind::Walker, {0, 0, 6});
    HitRecorder recorder;
    enemy.Damaged.Subscribe<&HitRecorder::OnHit>(&recorder);
    auto& voice = VoiceOf(enemy);
    const auto& damageVoice = Voice(Kind::Walker, SoundBank::EnemyVoice::Damage);

    struct Blow {
        float damage;
        float life;
        State state;
    };
    // Life goes 300, 200, 100, 0, -100. At 0 the enemy still walks; only the hit that takes life
    // below 0 changes the state to Die.
    for (const Blow s : {Blow{100, 200, State::Walk}, Blow{100, 100, State::Walk}, Blow{100, 0, State::Walk},
                         Blow{100, -100, State::Die}}) {
        // Silences the previous hit's voice, so that IsPlaying below proves this hit started it
        // again.
        voice.Stop();
        Hit(enemy, 0, s.damage);
        EXPECT_EQ(enemy.Life(), s.life);
        EXPECT_EQ(enemy.State(), s.state);
        EXPECT_EQ(voice.Clip(), damageVoice);
        EXPECT_TRUE(voice.IsPlaying()) << "the damage voice plays on every hit, the killing one too";
    }
    EXPECT_EQ(recorder.hits, 4);
    EXPECT_EQ(recorder.lastLife, -100.0f);

    // Dying: no voice, no push, no life change, no log.
    voice.Stop();
    log.lines.clear();
    Hit(enemy, 300, 50);
    Step();
    EXPECT_EQ(enemy.Life(), -100.0f);
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(enemy.GetComponent<platform::Rigidbody>()->Velocity(), Vector3(0));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(recorder.hits, 4);
}

TEST_F(FloorsTest, IdleVoiceComesEverySevenToTenSecondsWhileWalking) {
    // Too far to be reached in the three rounds, so the enemy keeps walking and its countdown
    // keeps running.
    player->GetTransform().SetPosition({0, 0, -500});
    EnemyController& enemy = Spawn(Kind::Walker, {0, 0, 0});
    auto& voice = VoiceOf(enemy);
    const auto& idle = Voice(Kind::Walker, SoundBank::EnemyVoice::Idle);
    for (int round = 0; round < 3; ++round) {
        // Read again in each round: a value back between 7 and 10 shows that the countdown
        // restarted when the last voice played.
        const float countdown = enemy.IdleVoiceRemainSec();
        EXPECT_GE(countdown, 7.0f);
        EXPECT_LE(countdown, 10.0f);
        // The limit of 11 s lies just above the longest countdown, so a voice that does not come
        // fails the check with -1.
        const double waited = StepUntil([&] { return voice.Clip() == idle && voice.IsPlaying(); }, 11.0);
        EXPECT_NEAR(waited, countdown, 1.5 * c_Frame);
        voice.Stop();
        // Without stopping and clearing the clip, the next round's condition would already be true
        // at its first check.
        voice.SetClip(nullptr);
    }
}

TEST_F(FloorsTest, AnimationSpeedSetsPlaybackAndVoicePitch) {
    player->GetTransform().SetPosition({0, 0, -500});
    auto tuning = EnemyPrefabs::Tuning(Kind::Walker);
    tuning.animationSpeed = 1.5f;
    EnemyController& enemy = Spawn(MakePool(Kind::Walker, tuning), {0, 0, 0});
    EXPECT_FLOAT_EQ(AnimatorOf(enemy).Speed(), 1.5f);
    EXPECT_FLOAT_EQ(VoiceOf(enemy).Pitch(), 1.5f);
    // The first step turns the enemy towards the player, so the measured stretch starts after it
    // and runs straight.
    Step();
    const Vector3 start = enemy.GetTransform().Position();
    // Over exactly one second the distance covered equals the speed, so it can be compared with
    // walkSpeed x 1.5 directly.
    StepSeconds(1.0);
    EXPECT_NEAR(glm::length(enemy.GetTransform().Position() - start),
                AnimatorContent::Motion(Kind::Walker).walkSpeed * 1.5f, 0.05f);
}
