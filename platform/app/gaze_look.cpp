/*
 * Turns the tracked head or hand so that the gaze ray points where a script or a flat screen's
 * look wants it. The command steps and ScreenAim change the state of the one GazeLook, except
 * `remote`, which sets the active controller directly. RunFrame carries that state out each frame:
 * it first writes the holds to TrackedDevices, then, when a pattern is set, finds the nearest
 * matching object and turns the ray towards it. A look clears the holds, and holding the head or a
 * hand clears the look, so the two do not compete for one device.
 */
#include "platform/app/gaze_look.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/app/script_command.h"
#include "platform/app/script_command_registry.h"
#include "platform/core/number_text.h"
#include "platform/core/quoted_text.h"
#include "platform/core/scene.h"
#include "platform/device/tracked_devices.h"
#include "platform/device/tracking_space.h"
#include "platform/physics/collider.h"

namespace platform {
namespace {

// Picks the transform the gaze ray starts from. An active hand that has no transform in the rig
// falls back to the head, as the touchpad does, so the result is null only when the rig has no
// head either.
Transform* RayTransform(const TrackingSpace& rig) {
    switch (TrackedDevices::Controller()) {
        case ActiveController::RightHand:
            if (rig.RightHand()) return rig.RightHand();
            break;
        case ActiveController::LeftHand:
            if (rig.LeftHand()) return rig.LeftHand();
            break;
        case ActiveController::Touchpad:
            break;
    }
    return rig.Head();
}

// In world space: the collider's centre is local to the object and goes through its transform; an
// object without a collider is aimed at by its position.
Vector3 AimPoint(const SceneObject& object) {
    const Transform& t = object.GetTransform();
    if (const Collider* collider = object.GetComponent<Collider>())
        return t.TransformPoint(collider->Center());
    return t.Position();
}

// Turns the tracked device behind `ray` so that its forward axis points along `direction`.
void Aim(Transform& ray, const Vector3& direction) {
    const Quaternion world = math::LookRotation(direction);
    // Without a parent, local and world rotation are the same, which the identity gives.
    const Quaternion parent = ray.Parent() ? ray.Parent()->Rotation() : math::Identity();
    // World rotation is parent times local, so the local part is inverse(parent) times world: with
    // the parent turned by 90 degrees and a target at 120 about the same axis, the device gets 30.
    const Quaternion local = glm::normalize(glm::inverse(parent) * world);
    const ActiveController controller = TrackedDevices::Controller();
    if (controller == ActiveController::Touchpad) {
        TrackedDevices::SetHeadOrientation(local);
    } else {
        // The hand keeps its present position; only its orientation is replaced.
        TrackedDevices::SetHandPose(controller, TrackedDevices::HandPosition(controller), local);
    }
    // The transform is turned along with the device, so the ray does not have to wait for the pose
    // to be read again.
    ray.SetLocalRotation(local);
}

// Only sets what to look at and is done in one step; the turning happens in GazeLook::RunFrame. No
// pattern stands for `look none`.
class LookCommand : public ScriptCommand {
public:
    explicit LookCommand(std::optional<PathPattern> pattern) : m_Pattern(std::move(pattern)) {}
    Status Step(ScriptContext&) override {
        if (m_Pattern) {
            GazeLook::Get().LookAt(*m_Pattern);
        } else {
            GazeLook::Get().LookAtNothing();
        }
        return Status::Done;
    }

private:
    std::optional<PathPattern> m_Pattern;
};

// Starts a hold and is done in one step; GazeLook::ApplyHolds then repeats it every frame.
class HoldCommand : public ScriptCommand {
public:
    HoldCommand(std::optional<ActiveController> hand, GazeLook::Angles angles)
        : m_Hand(hand), m_Angles(angles) {}
    Status Step(ScriptContext&) override {
        if (m_Hand) {
            GazeLook::Get().HoldHand(*m_Hand, m_Angles);
        } else {
            GazeLook::Get().HoldHead(m_Angles);
        }
        return Status::Done;
    }

private:
    std::optional<ActiveController> m_Hand;  // none: the head
    GazeLook::Angles m_Angles;
};

// YAW PITCH [ROLL] in degrees, each finite.
bool ReadAngles(std::string_view command, ScriptCommandRegistry::Args args, GazeLook::Angles& angles,
                std::string& error) {
    if (args.size() < 2 || args.size() > 3) {
        error = fmt::format("{} needs YAW PITCH [ROLL] in degrees", command);
        return false;
    }
    // In the order of the arguments. With only two of them roll is not written and keeps the
    // caller's value, 0 in a fresh Angles.
    float* const targets[] = {&angles.yaw, &angles.pitch, &angles.roll};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& text = args[i];
        const char* end = text.data() + text.size();
        const auto [ptr, result] = FromChars(text.data(), end, *targets[i]);
        // The number must use up the whole argument, so "30deg" is refused, and infinities and NaN
        // are refused even where they parse. Angles before the bad one have been written by then,
        // so callers must drop the result on false.
        if (text.empty() || result != std::errc() || ptr != end || !std::isfinite(*targets[i])) {
            error = fmt::format("{}: {} is not an angle in degrees", command, QuotedText(text));
            return false;
        }
    }
    return true;
}

class PointerCommand : public ScriptCommand {
public:
    explicit PointerCommand(std::optional<GazeLook::Angles> angles) : m_Angles(angles) {}
    Status Step(ScriptContext&) override {
        GazeLook::Get().HoldPointer(m_Angles);
        return Status::Done;
    }

private:
    std::optional<GazeLook::Angles> m_Angles;  // none: no pointer
};

class RemoteCommand : public ScriptCommand {
public:
    explicit RemoteCommand(ActiveController controller) : m_Controller(controller) {}
    Status Step(ScriptContext&) override {
        TrackedDevices::SetController(m_Controller);
        return Status::Done;
    }

private:
    ActiveController m_Controller;
};

}  // namespace

GazeLook& GazeLook::Get() {
    static GazeLook look;
    return look;
}

// The vector takes the angles by axis, x pitch, y yaw, z roll, which is not the order of the
// struct's fields.
Quaternion GazeLook::Orientation(const Angles& angles) {
    return math::FromEuler(Vector3(angles.pitch, angles.yaw, angles.roll));
}

// An empty pattern is still a set one: RunFrame then aims at empty space, whereas after Release it
// leaves the ray alone.
void GazeLook::LookAt(PathPattern pattern) {
    m_Pattern = std::move(pattern);
    m_Head.reset();
    m_Hands = {};
    m_Pointer.reset();
}

void GazeLook::Release() {
    m_Pattern.reset();
    m_Head.reset();
    m_Hands = {};
    m_Pointer.reset();
}

// Ends a look but not the hands' holds or the pointer, so head and hands can be held together.
void GazeLook::HoldHead(const Angles& angles) {
    m_Pattern.reset();
    m_Head = angles;
}

void GazeLook::HoldHand(ActiveController hand, const Angles& angles) {
    // The touchpad has no hand to hold; returning before the reset lets a look in progress go on.
    if (hand == ActiveController::Touchpad) return;
    m_Pattern.reset();
    m_Hands[hand == ActiveController::LeftHand ? 1 : 0] = angles;
}

void GazeLook::ApplyHolds() const {
    if (m_Head) TrackedDevices::SetHeadOrientation(Orientation(*m_Head));
    // Set every frame, with nothing as well, so that an ended pointer does not leave its last turn
    // behind. The head and the hands are instead left as they are when not held.
    TrackedDevices::SetPointerTurn(m_Pointer ? std::optional<Quaternion>(Orientation(*m_Pointer))
                                             : std::nullopt);
    for (const ActiveController hand : {ActiveController::RightHand, ActiveController::LeftHand}) {
        if (const auto& held = HeldHand(hand))
            TrackedDevices::SetHandPose(hand, TrackedDevices::HandPosition(hand), Orientation(*held));
    }
}

void GazeLook::RunFrame(Scene& scene) {
    // Holds come before the early returns because they need neither a pattern nor a rig in the
    // scene.
    ApplyHolds();
    if (!m_Pattern) return;
    const TrackingSpace* rig = scene.FindObjectOfType<TrackingSpace>(false);
    if (!rig) return;
    Transform* ray = RayTransform(*rig);
    if (!ray) return;
    const Vector3 origin = ray->Position();

    std::optional<Vector3> best;
    // Infinity lets the first match win whatever its distance; the strict comparison below then
    // keeps the earlier object of two equally near ones.
    float bestDistance = std::numeric_limits<float>::infinity();
    if (!m_Pattern->Empty()) {
        for (const auto& object : scene.Objects()) {
            if (object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
            const std::optional<Vector3> point = AimPoint(*object);
            if (!point || !m_Pattern->Matches(object->Path())) continue;
            const float d = glm::length(*point - origin);
            if (d < bestDistance) {
                bestDistance = d;
                best = point;
            }
        }
    }
    // No match, or an empty pattern: straight up.
    const Vector3 direction = best ? *best - origin : Vector3(0, 1, 0);
    // A target at the ray's own origin gives no direction to turn to, so the ray keeps its
    // orientation for this frame.
    if (glm::length(direction) > 1e-6f) Aim(*ray, direction);
}

void GazeLook::RegisterCommands(ScriptCommandRegistry& registry) {
    registry.Register(
        "look", [](ScriptCommandRegistry::Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
            if (args.size() != 1) {
                error = "look needs one argument: a PATH, or none";
                return nullptr;
            }
            if (args[0] == "none") return std::make_unique<LookCommand>(std::nullopt);
            if (const std::string problem = PathPattern::Problem(args[0]); !problem.empty()) {
                error = fmt::format("look: {} is not a path: {}", QuotedText(args[0]), problem);
                return nullptr;
            }
            return std::make_unique<LookCommand>(PathPattern(args[0]));
        });
    registry.Register(
        "remote", [](ScriptCommandRegistry::Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
            if (args.size() == 1) {
                // No remote means the touchpad, with which the gaze ray starts at the head.
                if (args[0] == "none") return std::make_unique<RemoteCommand>(ActiveController::Touchpad);
                if (args[0] == "right") return std::make_unique<RemoteCommand>(ActiveController::RightHand);
                if (args[0] == "left") return std::make_unique<RemoteCommand>(ActiveController::LeftHand);
            }
            error = "remote needs one of none, right, left";
            return nullptr;
        });
    registry.Register(
        "head", [](ScriptCommandRegistry::Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
            Angles angles;
            if (!ReadAngles("head", args, angles, error)) return nullptr;
            return std::make_unique<HoldCommand>(std::nullopt, angles);
        });
    registry.Register(
        "pointer",
        [](ScriptCommandRegistry::Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
            // A lone "none" is the only accepted form with one argument; any other falls through
            // to ReadAngles, which refuses the count.
            if (args.size() == 1 && args[0] == "none") return std::make_unique<PointerCommand>(std::nullopt);
            Angles angles;
            if (!ReadAngles("pointer", args, angles, error)) {
                error += ", or none";
                return nullptr;
            }
            return std::make_unique<PointerCommand>(angles);
        });
    registry.Register(
        "hand", [](ScriptCommandRegistry::Args args, std::string& error) -> std::unique_ptr<ScriptCommand> {
            std::optional<ActiveController> hand;
            if (!args.empty() && args[0] == "right") hand = ActiveController::RightHand;
            if (!args.empty() && args[0] == "left") hand = ActiveController::LeftHand;
            // This also covers an empty argument list, so the subspan(1) below has a first
            // argument to skip. `hand left 30 -10` gives the left hand yaw 30, pitch -10, roll 0.
            if (!hand) {
                error = "hand needs right or left, then YAW PITCH [ROLL] in degrees";
                return nullptr;
            }
            Angles angles;
            if (!ReadAngles("hand", args.subspan(1), angles, error)) return nullptr;
            return std::make_unique<HoldCommand>(hand, angles);
        });
}

// Compares the look with the one last handed over, not with what GazeLook holds now, so an unmoved
// mouse does not end a look or a hold that a script has set since.
void ScreenAim::Apply(const ScreenLook& look) {
    const ScreenLook::Angles& head = look.Head();
    const std::optional<ScreenLook::Angles> hand = look.Hand();
    const ActiveController controller = TrackedDevices::Controller();
    if (m_Head != head) {
        // The first look is held only if it is away from zero. Starting at (0, 0) it is merely
        // remembered; moving to (10, 0) is held, and so is the way back to (0, 0), because m_Head
        // is set by then.
        if (m_Head || head.yaw != 0 || head.pitch != 0) GazeLook::Get().HoldHead({head.yaw, head.pitch, 0});
        m_Head = head;
    }
    // A change of controller hands the same angles to the new hand even though the look has not
    // moved.
    if (hand && (m_Hand != hand || controller != m_Controller))
        GazeLook::Get().HoldHand(controller, {hand->yaw, hand->pitch, 0});
    // Kept even when there is no hand look, so that one that comes back counts as changed and is
    // held again.
    m_Hand = hand;
    m_Controller = controller;
}

}  // namespace platform
