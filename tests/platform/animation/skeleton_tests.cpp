// A skeleton posed by the animator's states: the clip a state names plays
// over the state's length, a transition's fade blends from the pose it left,
// and whatever hangs on a joint (a collider, a marker) goes where the joint
// goes; bad bindings name what is missing.
#include <gtest/gtest.h>

#include "animation_fixture.h"
#include "platform/assets/gltf_reader.h"
#include "platform/data/data_error.h"
#include "platform/ui/model_instance.h"
#include "tests/support/model_files.h"

namespace animtest {
namespace {

// "Stand" (looping, clip "Still") -> "Bend" (2 s, clip "Bend") on the
// trigger "Bend", with a 0.4 s fade.
std::shared_ptr<AnimatorController> BarController(const char* bendClip = "Bend") {
    auto c = std::make_shared<AnimatorController>("Bar");
    c->AddTrigger("Bend");
    const int stand = c->AddState({.name = "Stand", .length = 1.0f, .loop = true, .clip = "Still"});
    const int bend = c->AddState({.name = "Bend", .length = 2.0f, .clip = bendClip});
    c->AddTransition(stand, bend).WhenTrigger("Bend").Fade(0.4f);
    return c;
}

class SkeletonTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        model = std::make_shared<const Model>(GltfReader::ReadBytes(test_models::SkinnedBar(), "bar.glb"));
        root = &GetScene().CreateObject("Bar");
        bar = ModelInstance::Build(GetScene(), *root, model);
        animator = &root->AddComponent<Animator>();
    }
    // How far the tip has turned from straight up, in degrees.
    float TipTurn() const {
        const Vector3 up = bar.Find("Tip")->GetTransform().Rotation() * Vector3(0, 1, 0);
        return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
    }

    ModelPtr model;
    SceneObject* root = nullptr;
    ModelInstance bar;
    Animator* animator = nullptr;
};

TEST_F(SkeletonTest, StatesPoseTheJointsWithAFadeAndWhatHangsOnAJointFollowsIt) {
    animator->SetController(BarController());
    animator->SetSkeleton(model, *root);
    // A collider's object hung on the tip, as enemies hang their head's.
    SceneObject& marker = *bar.Find("Marker");
    Step(3);
    EXPECT_NEAR(TipTurn(), 0.0f, 1e-3f);
    EXPECT_NEAR(marker.GetTransform().Position().y, 1.0f, 1e-5f);

    animator->SetTrigger("Bend");
    Step(1);  // entered; the fade has come 0.1 of its 0.4 s and the clip 0.05 of its way
    const float early = TipTurn();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 90.0f * 0.05f);
    Step(3);  // the fade is over: the clip's own pose, 0.2 of the way
    EXPECT_NEAR(TipTurn(), 90.0f * 0.2f, 0.5f);
    Step(20);  // played through: the last pose holds
    EXPECT_NEAR(TipTurn(), 90.0f, 0.01f);
    // The tip bends towards +x; the marker went with it.
    EXPECT_NEAR(marker.GetTransform().Position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(marker.GetTransform().Position().y, 0.5f, 1e-4f);

    // A copy taken back to its pool and spawned again stands from the start.
    root->SetActive(false);
    Step(1);
    root->SetActive(true);
    Step(1);
    EXPECT_NEAR(TipTurn(), 0.0f, 1e-3f);
}

TEST_F(SkeletonTest, AClipTheModelLacksOrAJointWithoutItsObjectIsNamed) {
    animator->SetController(BarController("Wave"));
    try {
        animator->SetSkeleton(model, *root);
        ADD_FAILURE() << "bound a clip the model does not have";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("state \"Bend\" plays clip \"Wave\""), std::string::npos) << e.what();
    }
    animator->SetController(BarController());
    SceneObject& elsewhere = GetScene().CreateObject("Elsewhere");
    try {
        animator->SetSkeleton(model, elsewhere);
        ADD_FAILURE() << "bound joints that are not there";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Tip\""), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace animtest
