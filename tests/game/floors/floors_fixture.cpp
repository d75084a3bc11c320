/*
 * Sets up a battle scene with a player and a shooter, and steps it in frames of c_Frame seconds.
 * SetUp seeds the random numbers so that runs repeat, then adds the systems and starts the scene.
 * MakePool and Spawn supply the enemies, while hits wait in the shooter's pending list until its
 * OnUpdate deals them within a frame.
 */
#include "floors_fixture.h"

#include "game/player/player_controller.h"
#include "game/player/player_prefab.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"

using platform::Scene;

void Shooter::OnUpdate() {
    for (const Hit& hit : pending)
        hit.enemy->Damage(hit.force, hit.damage);
    pending.clear();
}

void FloorsTest::SetUp() {
    platform::Random::Seed(7);
    engine.AddSystem(physics);
    engine.AddSystem(animation);
    engine.AddSystem(audio);
    engine.RegisterScene("battle", [this](Scene& s) {
        player = PlayerPrefab::Build(s, playerAt).GetComponent<PlayerController>();
        shooter = &s.CreateObject("Shooter").AddComponent<Shooter>();
    });
    engine.StartScene("battle");
}

platform::InstancePool& FloorsTest::MakePool(EnemyPrefabs::Kind kind,
                                             std::optional<EnemyController::Tuning> tuning) {
    auto& pool = GetScene()
                     .CreateObject(std::string("Pool") + EnemyPrefabs::Name(kind))
                     .AddComponent<platform::InstancePool>();
    // Captures by value, because the pool keeps this function after MakePool has returned.
    pool.SetPrefab([kind, tuning](Scene& s) -> platform::SceneObject& {
        platform::SceneObject& root = EnemyPrefabs::Build(s, kind);
        if (tuning) root.GetComponent<EnemyController>()->SetTuning(*tuning);
        return root;
    });
    return pool;
}

EnemyController& FloorsTest::Spawn(platform::InstancePool& pool, const platform::Vector3& at) {
    platform::SceneObject& copy = pool.Take();
    copy.GetTransform().SetPosition(at);
    auto* enemy = copy.GetComponent<EnemyController>();
    enemy->Init(&pool);
    return *enemy;
}

void FloorsTest::StepSeconds(double seconds) {
    // Rounds to the nearest frame; plain truncation would turn a quotient of 29.9999 into 29.
    const int frames = static_cast<int>(seconds / c_Frame + 0.5);
    for (int i = 0; i < frames; ++i)
        Step();
}

double FloorsTest::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    // Checks before stepping, so a condition that already holds returns 0 without a step; -1 means
    // time ran out.
    for (int frame = 0; frame * c_Frame <= maxSeconds; ++frame) {
        if (done()) return frame * c_Frame;
        Step();
    }
    return -1.0;
}
