// Aims the gaze for scripts and the autoplayer: `look PATH` turns the gaze
// ray (from the head, or from the hand of the active remote) towards the
// centre of the collider of the object at PATH, every frame, before the ray
// is cast. When several active objects match, the one nearest to the ray's
// origin is chosen, again each frame; when none does, or after `look none`,
// the ray points straight up, at empty space. What the ray then hits is the
// physics' answer.
#pragma once

#include <optional>

#include "platform/app/path_pattern.h"
#include "platform/core/engine.h"

namespace platform {

class ScriptCommandRegistry;

class GazeLook : public FrameSystem {
public:
    static GazeLook& Get();

    // Nothing set: the gaze is left alone (as tracked). An empty pattern: empty space.
    void LookAt(PathPattern pattern) { m_Pattern = std::move(pattern); }
    void LookAtNothing() { m_Pattern = PathPattern(); }
    void Release() { m_Pattern.reset(); }
    bool IsAiming() const { return m_Pattern.has_value(); }

    FramePhase Phase() const override { return FramePhase::Input; }
    void RunFrame(Scene& scene) override;

    // The `look` and `remote` script commands.
    static void RegisterCommands(ScriptCommandRegistry& registry);

private:
    std::optional<PathPattern> m_Pattern;
};

}  // namespace platform
