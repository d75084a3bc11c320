// The control file: how the simulated headset is set up and what its wearer
// does, frame by frame.
//
// The file is JSON, named by ES_XR_RUNTIME_SCRIPT; without it the runtime runs
// with the defaults below and a wearer who keeps still. Its "config" object
// sets up the device; its "timeline" is a list of entries by frame index
// (the count of xrWaitFrame calls of the session, from 0). Poses and inputs
// in an entry hold from that frame on until a later entry changes them;
// session requests happen once, at the entry's frame. The format is described
// in full in the README beside this folder.
//
// Bad files are refused whole: Parse throws ScriptError naming the file and
// the line and column (bad JSON) or the key path (a bad value, an unknown key).
#pragma once

#include <openxr/openxr.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "pose_math.h"

namespace xr_runtime {

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptConfig {
    uint32_t recommendedWidth = 1440;
    uint32_t recommendedHeight = 1600;
    double refreshRate = 72.0;
    // Pace xrWaitFrame to the display period; otherwise frames come as fast as
    // the application asks for them, with the same display times.
    bool realtime = false;
    float ipd = 0.064f;
    // Height of the wearer's eyes over the stage floor; the local space's
    // origin is there.
    float eyeHeight = 1.6f;
    // Left eye, right eye.
    std::array<XrFovf, 2> fov{{{-0.90f, 0.75f, 0.85f, -0.90f}, {-0.75f, 0.90f, 0.85f, -0.90f}}};
    float stageWidth = 2.4f;
    float stageDepth = 2.4f;
    // The interaction profile the controllers present; empty: the first the
    // application suggested bindings for, in the runtime's order of preference.
    std::string interactionProfile;
    // The instance extensions offered; unset: every one the runtime has.
    std::optional<std::vector<std::string>> extensions;
    // Calls that fail with the given result while the instance lives.
    std::vector<std::pair<std::string, XrResult>> failures;
    // Keep each eye's last submitted image and write it at the session's end.
    bool captureImages = true;

    int64_t PeriodNanoseconds() const;
};

struct HandInput {
    // A disconnected controller has no active inputs; an untracked one keeps
    // its inputs but cannot be located.
    bool connected = true;
    bool tracked = true;
    Pose grip;
    // The aim pose follows the grip pose until one is given.
    std::optional<Pose> aim;
    bool select = false;
    bool menu = false;
    bool system = false;
    bool a = false;
    bool b = false;
    // The trigger follows select (1 when pressed) until a value is given.
    std::optional<float> trigger;
    float squeeze = 0.0f;
    glm::vec2 thumbstick{0.0f};
    bool thumbstickClick = false;
    glm::vec2 trackpad{0.0f};
    bool trackpadClick = false;

    Pose AimPose() const { return aim.value_or(grip); }
    float TriggerValue() const { return trigger.value_or(select ? 1.0f : 0.0f); }
};

// Poses in the stage space: the floor's centre, +y up.
struct TrackedState {
    Pose head;
    std::array<HandInput, 2> hands;  // left, right
};

enum class SessionRequest { FocusLost, FocusRegained, Hidden, Shown, ExitRequest, LossPending };

struct TimedRequest {
    int64_t frame = 0;
    SessionRequest request = SessionRequest::ExitRequest;
};

class Script {
public:
    // The defaults: a wearer standing still with both controllers in front.
    Script();

    // Throws ScriptError naming `fileName`.
    static Script Parse(std::string_view fileName, std::string_view text);
    // The file named by ES_XR_RUNTIME_SCRIPT, or the defaults when it is unset.
    static Script FromEnvironment();

    const ScriptConfig& Config() const { return m_Config; }
    // What the wearer does at `frame` (frames before 0 count as 0).
    const TrackedState& StateAt(int64_t frame) const;
    // Session requests in frame order.
    const std::vector<TimedRequest>& Requests() const { return m_Requests; }
    const std::string& Source() const { return m_Source; }

private:
    ScriptConfig m_Config;
    // Sorted by frame; the first is at frame 0.
    std::vector<std::pair<int64_t, TrackedState>> m_States;
    std::vector<TimedRequest> m_Requests;
    std::string m_Source = "(defaults)";
};

}  // namespace xr_runtime
