// The timed return of effects to their pool, and the wait on an animation
// state that the death routine uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "floors_fixture.h"
#include "game/floors/auto_return_pool.h"
#include "game/floors/wait_for_animation.h"
#include "game/player/player_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"

using platform::SceneObject;

namespace {

// Starts returns as a routine of its own, as the firing weapon does.
class EffectShower : public platform::Component {
public:
    // Borrowed pointer that has to be set before Show, which dereferences it without a check.
    platform::InstancePool* pool = nullptr;
    SceneObject& Show() {
        SceneObject& effect = pool->Take();
        // The routine is started on this component although its body comes from the effect, so
        // switching the effect off does not stop the return, while switching this object off does.
        StartRoutine(effect.GetComponent<AutoReturnPool>()->ReturnObjectPool(pool));
        return effect;
    }
};

// Builds one pooled effect with a delay of 2 s; the times expected in the tests below all rest on
// that number.
SceneObject& MakeEffect(platform::Scene& s) {
    SceneObject& effect = s.CreateObject("HitEffect");
    effect.AddComponent<AutoReturnPool>().SetDestroySec(2.0f);
    return effect;
}

}  // namespace

class PoolReturnTest : public FloorsTest {
protected:
    void SetUp() override {
        FloorsTest::SetUp();
        pool = &GetScene().CreateObject("Effects").AddComponent<platform::InstancePool>();
        pool->SetPrefab(&MakeEffect);
        starter = &GetScene().CreateObject("Weapon");
        shower = &starter->AddComponent<EffectShower>();
        shower->pool = pool;
    }
    platform::InstancePool* pool = nullptr;
    SceneObject* starter = nullptr;
    EffectShower* shower = nullptr;
};

TEST_F(PoolReturnTest, EffectsGoBackAfterTheirDelayInTheOrderTaken) {
    // Lets the clock run on first, so a delay counted from the start of the scene instead of from
    // Show would give the wrong times below.
    StepSeconds(10.0);
    SceneObject& first = shower->Show();
    StepSeconds(0.5);
    SceneObject& second = shower->Show();
    EXPECT_NE(&first, &second);

    std::vector<SceneObject*> returned;
    std::vector<double> at;
    // The clock starts at the second Show, when the first effect is already 0.5 s old. With a
    // delay of 2 s the first is due after 1.5 s and the second after 2.0 s.
    const double shown = platform::Time::Now();
    StepUntil(
        [&] {
            for (SceneObject* e : {&first, &second}) {
                // An effect stays inactive once returned, so the search keeps later frames from
                // recording it again.
                if (!e->ActiveSelf() && std::find(returned.begin(), returned.end(), e) == returned.end()) {
                    returned.push_back(e);
                    at.push_back(platform::Time::Now() - shown);
                }
            }
            return returned.size() == 2;
        },
        5.0);
    // Has to be an ASSERT: after a timeout `at` may hold fewer than two entries, and the lines
    // below index it.
    ASSERT_EQ(returned, (std::vector<SceneObject*>{&first, &second}));
    EXPECT_NEAR(at[0], 1.5, 1.5 * c_Frame);  // shown at 10 s, back at 12 s
    EXPECT_NEAR(at[1], 2.0, 1.5 * c_Frame);
    EXPECT_EQ(pool->FreeCount(), 2u);
}

TEST_F(PoolReturnTest, TheReturnBelongsToItsStarterNotToTheEffect) {
    struct Case {
        const char* what;
        bool deactivateEffect;
        bool deactivateStarter;
        // Growth of the free count over the wait: 1 if the return ran, 0 if it was stopped.
        std::size_t freeAfter;
    };
    for (const Case c :
         {Case{"effect switched off", true, false, 1}, Case{"starter switched off", false, true, 0}}) {
        SCOPED_TRACE(c.what);
        // Makes each case independent of the one before, since a case may leave the starter
        // switched off.
        starter->SetActive(true);
        SceneObject& effect = shower->Show();
        // Counted after Show, so the effect on display is not included and whatever earlier cases
        // left in the pool cancels out.
        const std::size_t freeBefore = pool->FreeCount();
        Step();
        if (c.deactivateEffect) effect.SetActive(false);
        if (c.deactivateStarter) starter->SetActive(false);
        // Longer than the 2 s delay, so a return that is still running has finished by now.
        StepSeconds(2.5);
        EXPECT_EQ(pool->FreeCount(), freeBefore + c.freeAfter);
        // In the other case the test itself switched the effect off, so its active flag would say
        // nothing about the return.
        if (!c.deactivateEffect) {
            EXPECT_EQ(effect.ActiveSelf(), c.freeAfter == 0);
        }
    }
}

namespace {

// A routine that records the frame its wait on layer 0 ends.
class Watcher : public platform::Component {
public:
    // Negative while the wait is running; the test polls for a value of zero or more.
    double ended = -1;
    platform::Routine Watch() {
        // Needs an Animator on the same object before Watch starts. The wait is a local of the
        // coroutine, so it stays alive while the routine is suspended.
        WaitForAnimation wait(*GetComponent<platform::Animator>(), 0);
        co_await wait;
        ended = platform::Time::Now();
    }
};

}  // namespace

TEST_F(FloorsTest, WaitForAnimationEndsWhenTheStateIsLeftOrHasPlayedThrough) {
    auto controller = std::make_shared<platform::AnimatorController>("Test");
    controller->AddTrigger("Next");
    // A does not loop and its only way out is the trigger, so without it the state plays to its
    // end at 1 s and stays there.
    const int a = controller->AddState({.name = "A", .length = 1.0f});
    const int b = controller->AddState({.name = "B", .length = 1.0f, .loop = true});
    controller->AddTransition(a, b).WhenTrigger("Next");

    struct Case {
        const char* what;
        double triggerAfter;  // seconds, negative: never
        double endsAfter;
    };
    // The trigger at 0.4 s ends the wait well before the 1 s length of A; without a trigger only
    // the length can end it.
    for (const Case c : {Case{"left", 0.4, 0.4}, Case{"played through", -1, 1.0}}) {
        SCOPED_TRACE(c.what);
        SceneObject& o = GetScene().CreateObject("Animated");
        auto& animator = o.AddComponent<platform::Animator>();
        animator.SetController(controller);
        auto& watcher = o.AddComponent<Watcher>();
        const double start = platform::Time::Now();
        watcher.StartRoutine(watcher.Watch());
        if (c.triggerAfter >= 0) {
            StepSeconds(c.triggerAfter);
            animator.SetTrigger("Next");
        }
        StepUntil([&] { return watcher.ended >= 0; }, 3.0);
        EXPECT_NEAR(watcher.ended - start, c.endsAfter, 2.5 * c_Frame);
    }
}
