// Aims the gaze for scripts, the autoplayer and the desktop's mouse.
//
// `look PATH` turns the gaze ray (from the head, or from the hand of the
// active remote) towards the centre of the collider of the object at PATH,
// every frame, before the ray is cast. When several active objects match, the
// one nearest to the ray's origin is chosen, again each frame; when none does,
// or after `look none`, the ray points straight up, at empty space. What the
// ray then hits is the physics' answer.
//
// `head YAW PITCH [ROLL]` and `hand right|left YAW PITCH [ROLL]` instead hold
// the head or a remote's hand at fixed angles in the tracking space, every
// frame, until a `look` ends them (and they end a look). `pointer YAW PITCH`
// turns the gaze ray that starts at the head by these angles from the view's
// middle, as a pointer on the screen does, until `pointer none` or a `look`;
// the view stays where it is. Angles are degrees in
// the engine's Euler convention: yaw turns right, pitch looks down, roll
// tilts. A desktop front end holds the head where the mouse has turned it
// (and, over the menu, the pointer where the free mouse points), so a
// recording of its run writes exactly these angles and its replay turns the
// head through the same arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/app/path_pattern.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/device/screen_look.h"
#include "platform/device/tracked_devices.h"

namespace platform {

class ScriptCommandRegistry;

class GazeLook : public FrameSystem {
public:
    static GazeLook& Get();

    struct Angles {
        float yaw = 0, pitch = 0, roll = 0;
        bool operator==(const Angles&) const = default;
    };
    // The orientation the angles stand for.
    static Quaternion Orientation(const Angles& angles);

    // Nothing set: the gaze is left alone (as tracked). An empty pattern:
    // empty space. Looking ends every hold.
    void LookAt(PathPattern pattern);
    void LookAtNothing() { LookAt(PathPattern()); }
    // Ends looks and holds alike.
    void Release();
    bool IsAiming() const { return m_Pattern.has_value(); }
    // The pattern looked at; null when not aiming.
    const PathPattern* Pattern() const { return m_Pattern ? &*m_Pattern : nullptr; }

    // Holding ends a look.
    void HoldHead(const Angles& angles);
    void HoldHand(ActiveController hand, const Angles& angles);
    const std::optional<Angles>& HeldHead() const { return m_Head; }
    const std::optional<Angles>& HeldHand(ActiveController hand) const {
        return m_Hands[hand == ActiveController::LeftHand ? 1 : 0];
    }
    // The pointer's turn from the view's middle; nothing: none. A look ends it.
    void HoldPointer(const std::optional<Angles>& angles) { m_Pointer = angles; }
    const std::optional<Angles>& HeldPointer() const { return m_Pointer; }

    FramePhase Phase() const override { return FramePhase::Input; }
    void RunFrame(Scene& scene) override;

    // The `look`, `remote`, `head`, `hand` and `pointer` script commands.
    static void RegisterCommands(ScriptCommandRegistry& registry);

private:
    void ApplyHolds() const;

    std::optional<PathPattern> m_Pattern;
    std::optional<Angles> m_Head;
    std::array<std::optional<Angles>, 2> m_Hands;  // right, left
    std::optional<Angles> m_Pointer;
};

// Hands a flat screen's look (the desktop's, the page's) to the gaze before
// each frame: the head and the active remote's hand are held only once the
// player has moved them, so that a scripted or built-in player's aim stands
// until then.
class ScreenAim {
public:
    void Apply(const ScreenLook& look);

private:
    std::optional<ScreenLook::Angles> m_Head;
    std::optional<ScreenLook::Angles> m_Hand;
    ActiveController m_Controller = ActiveController::Touchpad;
};

}  // namespace platform
