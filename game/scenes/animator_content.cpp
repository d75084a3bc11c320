/*
 * Builds the state machines that drive enemies, the door and the support character, and the short
 * keyed clips that move a weapon in the hand. Each machine is made once, on first request, and
 * then shared as a constant, so it holds only the design and nothing about a single character.
 * Enemy kinds share one graph and differ by their row in the motion table. Weapon clips go the
 * other way: a style gives a handful of numbers, and the clip builders turn those into keys on
 * each call.
 */
#include "game/scenes/animator_content.h"

#include <array>

#include "platform/animation/clip_animation.h"

using platform::AnimationClip;
using platform::AnimatorController;
using platform::Vector3;

namespace {

// Tuned together with the reach of 1.95 and enemies appearing 5 to 12 m out:
// a walker takes about 8 s to arrive, a runner 3, a brute 12.
constexpr std::array<AnimatorContent::EnemyMotion, AnimatorContent::c_EnemyKindCount> c_Motions{{
    {"Idle", "Walk", 0.9f, 1.1f, 1.5f, 1.2f, 0.10f, 0.50f, 1.6f},
    {"Idle", "Run", 2.4f, 0.6f, 1.0f, 0.8f, 0.05f, 0.45f, 1.2f},
    {"WindUp", "Walk", 0.6f, 1.5f, 1.2f, 1.8f, 0.15f, 0.60f, 2.2f},
}};

// Every kind gets the same states, triggers and transitions; only names, lengths, speeds and event
// times come from the motion row, so code that sets "Walking", "Attack" or "Die" need not know the
// kind.
std::shared_ptr<const AnimatorController> BuildEnemy(AnimatorContent::EnemyKind kind) {
    // Indexed by the enum's value, like c_Motions, so both must keep the order Walker, Runner,
    // Brute.
    static constexpr const char* c_Names[] = {"Walker", "Runner", "Brute"};
    const auto& m = AnimatorContent::Motion(kind);
    auto c = std::make_shared<AnimatorController>(c_Names[static_cast<int>(kind)]);
    c->AddBool("Walking", true);
    c->AddTrigger("Attack");
    c->AddTrigger("Die");
    c->AddTrigger(AnimatorContent::c_HitTrigger);

    // The walk state itself carries the enemy forward, at this speed along its local z.
    const Vector3 stride{0, 0, m.walkSpeed};
    const int walk = c->AddState(
        {.name = "Walk", .length = m.walkCycle, .loop = true, .rootVelocity = stride, .clip = m.walkClip});
    // The state's name varies by kind but the clip does not: a brute's "WindUp" still plays
    // "Idle".
    const int idle = c->AddState({.name = m.idleState, .length = m.idleCycle, .loop = true, .clip = "Idle"});
    const int attack = c->AddState({.name = "Attack", .length = m.attackLength, .clip = "Attack"});
    const int die = c->AddState({.name = "Die", .length = m.dieLength, .clip = "Death"});
    // After the fall the body sinks through the floor, out of sight before
    // the pool takes it back.
    // (It holds the fall's last pose.)
    const int sink = c->AddState({.name = "Sink",
                                  .length = AnimatorContent::c_SinkSeconds,
                                  .rootVelocity = {0, -AnimatorContent::c_SinkDepth / AnimatorContent::c_SinkSeconds, 0},
                                  .clip = "Death",
                                  .clipFrom = 1.0f});
    // A flinch at a hit: on the move it keeps the walk's pace, so a hit
    // slows no one down; winding up it stays where it is.
    const int hitWalk = c->AddState(
        {.name = "HitWalk", .length = AnimatorContent::c_HitSeconds, .rootVelocity = stride, .clip = "Hit"});
    const int hitIdle = c->AddState({.name = "HitIdle", .length = AnimatorContent::c_HitSeconds, .clip = "Hit"});

    c->AddEvent(attack, m.voiceTime, "VoiceStartEvent");
    c->AddEvent(attack, m.hitTime, "AttackEvent");

    constexpr float fade = 0.2f;
    // Death can cut into an attack or a flinch, so no other state needs its own "Die" transition.
    c->AddAnyStateTransition(die).WhenTrigger("Die").Fade(0.12f);
    // No fade is needed, since the sink holds the pose the fall ended on. Its speed is depth
    // divided by seconds, so one pass of the state covers exactly c_SinkDepth.
    c->AddTransition(die, sink).ExitTime(1.0f);
    c->AddTransition(walk, idle).WhenBool("Walking", false).Fade(fade);
    c->AddTransition(idle, walk).WhenBool("Walking", true).Fade(fade);
    // An attack can start from standing, walking or a standing flinch, but a flinch on the move
    // must first pass through walk or idle. The attack has no "Hit" transition, so a hit does not
    // interrupt a swing.
    c->AddTransition(idle, attack).WhenTrigger("Attack").Fade(0.1f);
    c->AddTransition(walk, attack).WhenTrigger("Attack").Fade(0.1f);
    c->AddTransition(attack, idle).ExitTime(1.0f).Fade(fade);
    c->AddTransition(walk, hitWalk).WhenTrigger(AnimatorContent::c_HitTrigger).Fade(0.05f);
    // With no exit time, clearing "Walking" ends the flinch early; otherwise the enemy would glide
    // on at walking pace after being told to stop.
    c->AddTransition(hitWalk, idle).WhenBool("Walking", false).Fade(fade);
    c->AddTransition(hitWalk, walk).ExitTime(1.0f).Fade(0.15f);
    c->AddTransition(idle, hitIdle).WhenTrigger(AnimatorContent::c_HitTrigger).Fade(0.05f);
    c->AddTransition(hitIdle, attack).WhenTrigger("Attack").Fade(0.1f);
    c->AddTransition(hitIdle, walk).WhenBool("Walking", true).Fade(fade);
    c->AddTransition(hitIdle, idle).ExitTime(1.0f).Fade(0.15f);
    c->Validate();
    return c;
}

// The four states form a ring, and "Open" is tested only at rest. A change during travel waits
// until the door reaches its end, so the panel never jumps or reverses halfway.
std::shared_ptr<const AnimatorController> BuildDoor() {
    auto c = std::make_shared<AnimatorController>("Door");
    c->AddBool("Open", false);
    const float travel = AnimatorContent::c_DoorTravelSeconds;
    const Vector3 open{AnimatorContent::c_DoorSlide, 0, 0};
    const int closed = c->AddState({.name = "Closed", .length = 1.0f, .loop = true});
    const int opening = c->AddState({.name = "Opening", .length = travel});
    const int opened = c->AddState({.name = "Open", .length = 1.0f, .loop = true});
    const int closing = c->AddState({.name = "Closing", .length = travel});
    // Eased: slow start, fast middle, soft stop.
    c->AddCurveKey(closed, 0.0f, {0, 0, 0});
    c->AddCurveKey(opening, 0.0f, {0, 0, 0});
    // The first and last quarters of the time cover 12% of the slide each, the middle half the
    // other 76%. Closing mirrors these keys.
    c->AddCurveKey(opening, 0.25f, open * 0.12f);
    c->AddCurveKey(opening, 0.75f, open * 0.88f);
    c->AddCurveKey(opening, 1.0f, open);
    c->AddCurveKey(opened, 0.0f, open);
    c->AddCurveKey(closing, 0.0f, open);
    c->AddCurveKey(closing, 0.25f, open * 0.88f);
    c->AddCurveKey(closing, 0.75f, open * 0.12f);
    c->AddCurveKey(closing, 1.0f, {0, 0, 0});
    c->AddEvent(opening, 0.0f, "PlayOpenAudioEvent");
    c->AddTransition(closed, opening).WhenBool("Open", true);
    c->AddTransition(opening, opened).ExitTime(1.0f);
    c->AddTransition(opened, closing).WhenBool("Open", false);
    c->AddTransition(closing, closed).ExitTime(1.0f);
    c->Validate();
    return c;
}

// "Wave" is taken only from idle, so a wave under way is not restarted.
std::shared_ptr<const AnimatorController> BuildSupportCharacter() {
    auto c = std::make_shared<AnimatorController>("SupportCharacter");
    c->AddTrigger("Wave");
    const int idle = c->AddState({.name = "Idle", .length = 3.0f, .loop = true, .clip = "Idle"});
    const int wave = c->AddState({.name = "Wave", .length = 1.8f, .clip = "Wave"});
    c->AddTransition(idle, wave).WhenTrigger("Wave").Fade(0.25f);
    c->AddTransition(wave, idle).ExitTime(1.0f).Fade(0.3f);
    c->Validate();
    return c;
}

}  // namespace

// The kind is used as an index without a check, so it must be one of the table's rows.
const AnimatorContent::EnemyMotion& AnimatorContent::Motion(EnemyKind kind) {
    return c_Motions[static_cast<std::size_t>(kind)];
}

std::shared_ptr<const AnimatorController> AnimatorContent::Enemy(EnemyKind kind) {
    // All three controllers are built together on the first call, whichever kind is asked for.
    static const std::array<std::shared_ptr<const AnimatorController>, c_EnemyKindCount> c_Controllers{
        BuildEnemy(EnemyKind::Walker), BuildEnemy(EnemyKind::Runner), BuildEnemy(EnemyKind::Brute)};
    return c_Controllers[static_cast<std::size_t>(kind)];
}

std::shared_ptr<const AnimatorController> AnimatorContent::Door() {
    static const std::shared_ptr<const AnimatorController> c_Controller = BuildDoor();
    return c_Controller;
}

std::shared_ptr<const AnimatorController> AnimatorContent::SupportCharacter() {
    static const std::shared_ptr<const AnimatorController> c_Controller = BuildSupportCharacter();
    return c_Controller;
}

AnimatorContent::WeaponClipStyle AnimatorContent::WeaponClips(WeaponStyle style) {
    switch (style) {
        case WeaponStyle::Handgun:
            return {0.2f, 1.2f, 0.5f, 0.04f, 8.0f};
        case WeaponStyle::AssaultRifle:
            return {0.1f, 1.6f, 0.6f, 0.025f, 4.0f};
        case WeaponStyle::Shotgun:
            // Shorter than the time between two shells, so a shot fits between them.
            return {0.5f, 0.4f, 0.7f, 0.08f, 14.0f};
        case WeaponStyle::Sniper:
            return {0.8f, 2.0f, 0.8f, 0.1f, 10.0f};
        case WeaponStyle::Smg:
            return {0.08f, 1.4f, 0.45f, 0.015f, 3.0f};
        case WeaponStyle::Blade:
            // The last value selects the sweep in FireClip, which uses kick as its turn angle and
            // ignores recoil, hence the 0.
            return {0.35f, 0.5f, 0.5f, 0.0f, 60.0f, true};
    }
    // Reached only by a value outside the cases above; repeats the handgun's numbers.
    return {0.2f, 1.2f, 0.5f, 0.04f, 8.0f};
}

// Key times are fractions of the clip, so one shape fits every length. Both shapes end at zero
// offset, leaving the weapon at rest. For a recoil of 0.04 the kick goes 0.04 back and 0.012 up.
AnimationClip AnimatorContent::FireClip(const WeaponClipStyle& s) {
    AnimationClip clip("Fire", s.fire);
    if (s.slash) {
        // A sweep from right to left with a small thrust in the middle.
        clip.Key(0.0f, {0, 0, 0}, {0, 0, 0})
            .Key(0.15f, {0.05f, 0.02f, 0}, {-10, s.kick, -20})
            .Key(0.5f, {0, 0, 0.12f}, {10, -s.kick, 20})
            .Key(1.0f, {0, 0, 0}, {0, 0, 0});
        return clip;
    }
    // The kick comes almost at once; the return takes the rest of the clip.
    clip.Key(0.0f, {0, 0, 0}, {0, 0, 0})
        .Key(0.12f, {0, s.recoil * 0.3f, -s.recoil}, {-s.kick, 0, 0})
        .Key(1.0f, {0, 0, 0}, {0, 0, 0});
    return clip;
}

// The weapon dips and tilts, lifts slightly at 0.55 as a small hand movement, dips again and
// returns.
AnimationClip AnimatorContent::ReloadClip(const WeaponClipStyle& s) {
    AnimationClip clip("Reload", s.reload);
    clip.Key(0.0f, {0, 0, 0}, {0, 0, 0})
        .Key(0.2f, {0, -0.12f, 0.02f}, {25, 0, -35})
        .Key(0.55f, {0, -0.1f, 0.02f}, {20, 0, -30})
        .Key(0.8f, {0, -0.12f, 0.02f}, {25, 0, -35})
        .Key(1.0f, {0, 0, 0}, {0, 0, 0});
    return clip;
}

// Unlike the other clips this one starts away from rest: the weapon comes up from 0.25 below,
// overshoots by 0.01 at 0.7 and settles.
AnimationClip AnimatorContent::ReadyClip(const WeaponClipStyle& s) {
    AnimationClip clip("Ready", s.ready);
    clip.Key(0.0f, {0, -0.25f, -0.05f}, {45, 0, 10})
        .Key(0.7f, {0, 0.01f, 0}, {-3, 0, 0})
        .Key(1.0f, {0, 0, 0}, {0, 0, 0});
    return clip;
}

// The clip names are the same for every style, so a weapon can be told to play "Fire", "Reload" or
// "Ready" whatever it is.
void AnimatorContent::AddWeaponClips(platform::ClipAnimation& animation, const WeaponClipStyle& style) {
    animation.AddClip(FireClip(style));
    animation.AddClip(ReloadClip(style));
    animation.AddClip(ReadyClip(style));
}
