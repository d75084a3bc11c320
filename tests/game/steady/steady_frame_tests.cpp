// A battle frame in steady state makes no heap allocation: counted by a
// global operator new that is armed only around the frames under test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/battle_rig.h"
#include "game/floors/enemy_controller.h"
#include "game/flow/main_game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ES_REPLACED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ES_REPLACED_ALLOCATOR 1
#endif
#endif

namespace {
std::atomic<bool> g_Counting{false};
std::atomic<long> g_Allocations{0};

// One place for every counted allocation: a debugger breaks here to find them.
[[gnu::noinline, maybe_unused]] void NoteAllocation() {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

#ifndef ES_REPLACED_ALLOCATOR
// The replacements pair malloc with free throughout; g++ sees only the free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (g_Counting.load(std::memory_order_relaxed)) NoteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (g_Counting.load(std::memory_order_relaxed)) NoteAllocation();
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#endif

namespace {

[[maybe_unused]] long CountAllocations(BattleRig& rig, int frames) {
    g_Allocations = 0;
    g_Counting = true;
    rig.Step(frames);
    g_Counting = false;
    return g_Allocations.load();
}

// Starts a short timed routine every frame, as muzzle flashes and hit effects
// do while a weapon fires.
class Flasher : public platform::Component {
protected:
    void OnUpdate() override { StartRoutine(Flash(platform::Time::FrameCount())); }

private:
    platform::Routine Flash(std::uint64_t startFrame) {
        co_await platform::WaitSeconds(0.05);
        m_Last = startFrame;
    }
    std::uint64_t m_Last = 0;
};

TEST(SteadyBattleFrame, RoutinesStartedEveryFrameReuseFinishedFrames) {
#ifdef ES_REPLACED_ALLOCATOR
    GTEST_SKIP() << "the sanitizer replaces the allocator";
#else
    platform::Engine engine;
    engine.RegisterScene("flash", [](platform::Scene& scene) {
        for (int i = 0; i < 3; ++i)
            scene.CreateObject("Flasher").AddComponent<Flasher>();
    });
    engine.StartScene("flash");
    for (int i = 0; i < 20; ++i)
        engine.Step(BattleRig::c_FrameSeconds);
    g_Allocations = 0;
    g_Counting = true;
    for (int i = 0; i < 60; ++i)
        engine.Step(BattleRig::c_FrameSeconds);
    g_Counting = false;
    EXPECT_EQ(g_Allocations.load(), 0);
    EXPECT_GT(engine.ActiveScene()->Routines().ActiveCount(), 3u) << "the routines should overlap";
#endif
}

TEST(SteadyBattleFrame, FiringAtAHeadWithEnemiesWalkingInAllocatesNothing) {
#ifdef ES_REPLACED_ALLOCATOR
    GTEST_SKIP() << "the sanitizer replaces the allocator";
#else
    BattleRig rig;
    rig.Field(12);
    // Warm up: every kind walks, the weapon has emptied and reloaded its
    // magazine, every sound has played once and the effect pools are filled.
    for (int i = 0; i < 6; ++i) {
        rig.Step(BattleRig::c_RewindFrames);
        rig.Rewind();
    }
    rig.Step(2);

    MainGameManager* driver = rig.Driver();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->IsHandleDown());
    std::vector<EnemyController*> enemies;
    rig.GetEngine().ActiveScene()->FindObjectsOfType(enemies, false);
    ASSERT_EQ(enemies.size(), 12u);
    const auto totalLife = [&enemies] {
        double life = 0;
        for (const EnemyController* enemy : enemies)
            life += enemy->Life();
        return life;
    };
    const double lifeBefore = totalLife();

    const long allocations = CountAllocations(rig, 60);
    EXPECT_EQ(allocations, 0) << "heap allocations in 60 steady battle frames";

    // The frames measured were battle frames with the weapon hitting.
    EXPECT_EQ(driver->State(), MainGameManager::GameState::Playing);
    EXPECT_LT(totalLife(), lifeBefore) << "no shot hit an enemy";
    for (EnemyController* enemy : enemies)
        EXPECT_EQ(enemy->State(), EnemyController::ActionState::Walk);
#endif
}

}  // namespace
