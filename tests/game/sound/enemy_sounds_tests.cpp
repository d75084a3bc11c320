// An enemy heard on the real main scene: two footsteps a cycle of its walk,
// as long as it walks, and a death cry of its own when it begins to die.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bench/battle_rig.h"
#include "game/audio/enemy_sounds.h"
#include "game/floors/enemy_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace {

TEST(EnemySoundsTest, TwoStepsAWalkCycleThenADeathCryAndNoMoreSteps) {
    BattleRig rig;
    rig.Field(1);
    std::vector<EnemyController*> enemies;
    rig.GetEngine().ActiveScene()->FindObjectsOfType(enemies, false);
    ASSERT_EQ(enemies.size(), 1u);
    EnemyController& enemy = *enemies[0];
    auto* sounds = enemy.GetObject().GetComponent<EnemySounds>();
    auto* animator = enemy.GetObject().GetComponent<platform::Animator>();
    ASSERT_TRUE(sounds && animator);

    rig.Step(10);
    const platform::AnimatorStateInfo walk = animator->GetCurrentStateInfo(0);
    ASSERT_TRUE(walk.IsName(EnemySounds::c_WalkState));
    const int before = sounds->StepsTaken();
    constexpr int c_Frames = 80;  // before the rig would have to bring the field back
    rig.Step(c_Frames);
    const double cycles = c_Frames * BattleRig::c_FrameSeconds * walk.speed / walk.length;
    EXPECT_NEAR(sounds->StepsTaken() - before, 2 * cycles, 1.0) << "over " << cycles << " cycles";

    platform::Transform* throat = enemy.GetTransform().Find("Throat");
    ASSERT_NE(throat, nullptr);
    auto* cry = throat->GetObject().GetComponent<platform::AudioSource>();
    ASSERT_NE(cry, nullptr);
    enemy.Damage(0.0f, 2.0f * enemy.Life() + 1.0f);
    rig.Step(1);
    ASSERT_EQ(enemy.State(), EnemyController::ActionState::Die);
    EXPECT_TRUE(cry->IsPlaying());
    ASSERT_TRUE(cry->Clip());
    EXPECT_TRUE(cry->Clip()->Name().ends_with("_death")) << cry->Clip()->Name();
    const int dead = sounds->StepsTaken();
    rig.Step(60);
    EXPECT_EQ(sounds->StepsTaken(), dead) << "a dying enemy does not walk";
}

}  // namespace
