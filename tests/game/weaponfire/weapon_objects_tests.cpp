// The catalogue's weapon objects and the gun rig: each weapon carries its
// clips, sounds and flags, its muzzle flashes end their own display, its
// shells fly out to its right, its magazine count sits on top as it is held,
// its muzzle points ahead, and the hit pools hand out effects that return on
// time.
#include <gtest/gtest.h>

#include "game/floors/auto_return_pool.h"
#include "game/scenes/muzzle_flash_controller.h"
#include "game/scenes/shell_case_controller.h"
#include "game/scenes/sound_bank.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/scenes/weapon_objects.h"
#include "game/ui/ammo_display_controller.h"
#include "game/weapons/weapon_controller.h"
#include "game/weapons/weapon_movement_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/clip_animation.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/tracked_devices.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/gaze/instance_pool.h"
#include "platform/ui/renderer.h"

using namespace platform;

namespace {

// Builds a fresh engine, scene and gun rig for each test. The tests read the rig straight after
// set-up and run time only through Step, so a change that delays the rig's building beyond
// StartScene would break them all.
class WeaponObjectsTest : public ::testing::Test {
protected:
    // Order matters here: the device state is cleared first, both systems are added before the
    // scene starts, and the scene callback fills `rig` while StartScene runs.
    void SetUp() override {
        TrackedDevices::Reset();
        engine.AddSystem(animation);
        engine.AddSystem(audio);
        engine.RegisterScene("s", [this](Scene& s) {
            auto& head = s.CreateObject("Head");
            head.AddComponent<GazeRaycaster>().SetCamera(&head.GetTransform());
            auto& mark = s.CreateObject("Mark");
            mark.GetTransform().SetPosition({0, 0, 5});
            auto& reticle = s.CreateObject("Reticle").AddComponent<GazeReticle>();
            reticle.SetMark(&mark);
            auto& right = s.CreateObject("RightHand");
            auto& left = s.CreateObject("LeftHand");
            rig = WeaponObjects::BuildGunRig(s, {&head.GetTransform(), &right, &left, &reticle, {}});
        });
        engine.StartScene("s");
    }
    // A frame is 1/64 s, which binary floating point holds exactly, so 64 frames add up to one
    // second without rounding drift.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            engine.Step(1.0 / 64.0);
    }

    Engine engine;
    AnimationSystem animation;
    AudioSystem audio;
    // Filled in by the scene callback; its pointers lead to objects of the running scene, so they
    // mean nothing before StartScene.
    WeaponObjects::GunRig rig;
};

TEST_F(WeaponObjectsTest, EveryCatalogueWeaponHangsInTheGunContainerWithItsClipsSoundsAndFlags) {
    // Stops the test on a mismatch, because the loop below indexes the list up to the catalogue's
    // count.
    ASSERT_EQ(static_cast<int>(rig.weaponList.size()), WeaponCatalogue::WeaponCount());
    ASSERT_NE(rig.movement, nullptr);
    EXPECT_EQ(rig.movement->GunContainer(), &rig.gunContainer->GetTransform());
    const SoundBank& sounds = SoundBank::Get();
    int shotguns = 0, lowEffects = 0;
    for (int id = 1; id <= WeaponCatalogue::WeaponCount(); ++id) {
        SCOPED_TRACE(id);
        // Weapon ids start at 1 and the list at 0, so id 1 is entry 0.
        SceneObject& weapon = *rig.weaponList[static_cast<std::size_t>(id - 1)];
        EXPECT_FALSE(weapon.ActiveSelf());
        EXPECT_EQ(weapon.GetTransform().Parent(), &rig.gunContainer->GetTransform());
        auto* clips = weapon.GetComponent<ClipAnimation>();
        ASSERT_NE(clips, nullptr);
        for (const char* name : {"Ready", "Reload", "Fire"})
            EXPECT_NE(clips->GetState(name), nullptr) << name;
        auto* controller = weapon.GetComponent<WeaponController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->IsShotgun(), WeaponCatalogue::IsShotgun(id));
        EXPECT_EQ(controller->IsLowEffect(), WeaponObjects::IsLowEffect(id));
        // The flag counts as 0 or 1. The comparisons above would still hold if no weapon had a
        // flag at all; the totals after the loop rule that out.
        shotguns += controller->IsShotgun();
        lowEffects += controller->IsLowEffect();
        ASSERT_NE(controller->MuzzlePosition(), nullptr);
        EXPECT_TRUE(controller->MuzzlePosition()->GetTransform().IsChildOf(weapon.GetTransform()));
        ASSERT_NE(controller->MuzzleFlashPool(), nullptr);
        // The weapon is still switched off at this point, so the search has to include inactive
        // objects.
        EXPECT_NE(weapon.GetComponentInChildren<Renderer>(true), nullptr);

        // Switched in, it readies with its own clip and sound.
        weapon.SetActive(true);
        // No frame has run since the weapon was switched on, so the clip and the sound must start
        // within SetActive itself.
        EXPECT_TRUE(clips->IsPlaying("Ready"));
        ASSERT_NE(controller->GetAudioSource(), nullptr);
        EXPECT_EQ(controller->GetAudioSource()->Clip(), sounds.Ready(WeaponObjects::SoundStyle(id)));
        EXPECT_TRUE(controller->GetAudioSource()->IsPlaying());
        weapon.SetActive(false);
    }
    EXPECT_EQ(shotguns, 1);
    EXPECT_EQ(lowEffects, 1);

    ASSERT_EQ(rig.damageEffectPoolList.size(), 3u);
    // Listed in the order of the pool list: body, head, low effect. Reordering one without the
    // other fails the comparison below.
    const float destroySec[] = {WeaponObjects::c_BodyEffectDestroySec, WeaponObjects::c_HeadEffectDestroySec,
                                WeaponObjects::c_LowEffectDestroySec};
    for (std::size_t i = 0; i < 3; ++i) {
        InstancePool& pool = *rig.damageEffectPoolList[i];
        ASSERT_GT(pool.CopyCount(), 0u);
        SceneObject& effect = pool.Take();
        auto* autoReturn = effect.GetComponent<AutoReturnPool>();
        ASSERT_NE(autoReturn, nullptr) << i;
        EXPECT_FLOAT_EQ(autoReturn->DestroySec(), destroySec[i]);
        // Returned by hand, since no frame runs in this test and the effect's own timer cannot
        // end.
        pool.GiveBack(effect);
    }
}

TEST_F(WeaponObjectsTest, AFiredWeaponsFlashShowsOnTheMuzzleAndGoesBackToItsPoolByItself) {
    SceneObject& weapon = *rig.weaponList[0];
    auto* controller = weapon.GetComponent<WeaponController>();
    WeaponGradeData grade;
    grade.magazine_count = 12;
    grade.fire_speed = grade.reload_speed = 1;
    // With no interval between shots, the burst at the end of this test is not held back by the
    // fire rate.
    grade.shoot_interval = 0.0f;
    controller->Init(&grade);
    weapon.SetActive(true);
    Step(64);  // "Ready" is over
    InstancePool* flashes = controller->MuzzleFlashPool();
    // Taken before the first shot, as the baseline for both the free count and the check that the
    // pool has not grown.
    const std::size_t copies = flashes->CopyCount();
    controller->Fire(nullptr, nullptr, rig.damageEffectPoolList);
    EXPECT_EQ(controller->RemainShootCount(), 11);
    ASSERT_EQ(flashes->FreeCount(), copies - 1);
    Transform& muzzle = controller->MuzzlePosition()->GetTransform();
    // Exactly one child means that Child(0) below can only be the flash just taken from the pool.
    ASSERT_EQ(muzzle.ChildCount(), 1u);
    SceneObject& flash = muzzle.Child(0)->GetObject();
    EXPECT_TRUE(flash.ActiveInHierarchy());

    // The cast rounds down, so the last of these frames does not pass the display time. A time of
    // 0.1 s, for example, would give 6.4, hence 6 frames or 0.094 s with the flash still on; two
    // more frames reach 0.125 s and it is gone.
    const int displayFrames = static_cast<int>(WeaponObjects::c_MuzzleFlashDisplaySec * 64.0f);
    Step(displayFrames);
    EXPECT_TRUE(flash.ActiveSelf());
    Step(2);
    EXPECT_FALSE(flash.ActiveSelf());
    EXPECT_EQ(flashes->FreeCount(), copies);

    // Many shots in a row reuse the same few flashes.
    for (int i = 0; i < 10; ++i) {
        // The first shot left 11 of 12 rounds, so ten more end at 1 and the magazine never runs
        // empty during the burst.
        controller->Fire(nullptr, nullptr, rig.damageEffectPoolList);
        Step(8);
    }
    EXPECT_EQ(flashes->CopyCount(), copies);
}

TEST_F(WeaponObjectsTest, ShellsFlyOutToTheGunsRightAndTheCountSitsOnTopInTheMiddle) {
    // Each gun as its model file has it, held in the right hand: the model's
    // right is the rig's +x.
    std::vector<ShellCaseController*> shells;
    for (int id = 1; id <= WeaponCatalogue::WeaponCount(); ++id) {
        SCOPED_TRACE(id);
        SceneObject& weapon = *rig.weaponList[static_cast<std::size_t>(id - 1)];
        auto* controller = weapon.GetComponent<WeaponController>();
        WeaponGradeData grade;
        grade.magazine_count = 12;
        grade.fire_speed = grade.reload_speed = 1;
        controller->Init(&grade);
        weapon.SetActive(true);
        // One second lets the "Ready" clip finish before the shot below.
        Step(64);
        const Transform& frame = weapon.GetTransform();
        // Positions are compared in the weapon's own space, so the result does not depend on where
        // the hand is or how it is turned.
        const Vector3 muzzle = frame.InverseTransformPoint(controller->MuzzlePosition()->GetTransform().Position());
        const auto* screen = weapon.GetComponentInChildren<AmmoDisplayController>(true);
        ASSERT_NE(screen, nullptr);
        const Vector3 count = frame.InverseTransformPoint(screen->GetTransform().Position());
        EXPECT_NEAR(count.x, 0.0f, 0.01f) << "the count is off the gun's middle";
        EXPECT_GT(count.y, muzzle.y) << "the count is not over the gun";
        EXPECT_GT(count.z, 0.0f) << "the count is behind the grip";
        // However the model is held, its shots leave ahead, towards the aim.
        const Vector3 shot =
            glm::inverse(frame.Rotation()) * controller->MuzzlePosition()->GetTransform().Forward();
        // Forward has length 1, so a z above 0.99 keeps the shot within about 8 degrees of the
        // weapon's own forward axis.
        EXPECT_GT(shot.z, 0.99f) << "the muzzle does not point where the gun container aims";
        EXPECT_GT(muzzle.z, 0.1f) << "the muzzle is not ahead of the hand";

        controller->Fire(nullptr, nullptr, rig.damageEffectPoolList);
        Step(1);
        // Emptied for each weapon, so that a shell found for the previous one cannot be counted
        // again.
        shells.clear();
        // Passing false leaves out inactive objects, so shells waiting in a pool are not counted.
        engine.ActiveScene()->FindObjectsOfType(shells, false);
        if (WeaponObjects::SoundStyle(id) == SoundBank::WeaponStyle::Blade) {
            EXPECT_TRUE(shells.empty()) << "the chainsaw throws shells";
        } else {
            // Must stop the test on failure, as the next line reads the first entry.
            ASSERT_EQ(shells.size(), 1u);
            const Transform& shell = shells[0]->GetTransform();
            const Vector3 start = frame.InverseTransformPoint(shell.Position());
            // Four frames are 0.0625 s, so the 0.02 asked for below means a sideways speed of at
            // least 0.32 units per second.
            Step(4);
            const Vector3 later = frame.InverseTransformPoint(shell.Position());
            EXPECT_GT(start.x, 0.005f) << "the shell leaves from the gun's left";
            EXPECT_GT(later.x, start.x + 0.02f) << "the shell does not fly to the right";
        }
        weapon.SetActive(false);
        // The next weapon's check expects exactly one active shell, so this one must be gone
        // first, and it has to return even though its weapon is already switched off.
        Step(64);  // the shell is back in its pool
    }
}

}  // namespace
