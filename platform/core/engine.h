// The engine: the active scene, scene loading and the frame loop.
//
// One frame, in this order (the only place the order is written down):
//
//   1. the clock advances (frame count + 1, game time + frame time)
//   2. Input systems: device input, touchpad and gaze events
//   3. Physics systems: bodies move, collision-begin calls
//   4. OnStart of every component that became active since the last frame
//   5. OnUpdate of every active, enabled component, in creation order
//   6. routines that are due, then delayed calls that are due
//   7. Animation systems: state machines advance, events, root motion calls
//   8. Audio systems
//   9. Presentation systems: user interface and rendering
//  10. Observers (the trace looks at the state the frame ended with)
//  11. objects and components destroyed during the frame are freed
//  12. a pending scene switch: the old scene is unloaded (its routines end)
//      and the new one is built and becomes active
//
// Scene switches therefore never happen under a running routine or call.
//
// While game time stands still (SetTimeStopped: the menu is open) a frame
// runs only steps 1, 2 and 8 to 12, and step 5 for the components that ask
// for it (Component::SetUpdatesWhileStopped: the screenshot key): input
// (the gaze and the touchpad reach the menu), sound, the screen and the
// observers. Nothing of the game moves: no physics, no per-frame calls or
// routines, no animation, and the clock's game time does not advance (Time).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace platform {

enum class FramePhase { Input, Physics, Animation, Audio, Presentation, Observer };

// An engine module that works on the active scene once per frame.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual FramePhase Phase() const = 0;
    virtual void RunFrame(Scene& scene) = 0;
    // The scene is about to be unloaded or has just become active.
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    virtual void OnSceneActivated(Scene& /*scene*/) {}
};

using SceneBuilder = std::function<void(Scene&)>;

// What LoadSceneAsync returns; a routine can wait for it.
class SceneLoadOperation : public CustomWait {
public:
    bool IsDone() const { return m_Done; }
    bool keepWaiting() override { return !m_Done; }

private:
    friend class Engine;
    bool m_Done = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; null when none exists.
    static Engine* Current();

    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;

    // Builds the scene now and makes it active; for starting up, outside a frame.
    void StartScene(std::string_view name);
    // Replaces the active scene at the end of the current frame.
    void LoadScene(std::string_view name);
    // Starts loading; the switch happens at the end of the next frame. The
    // operation outlives the scene that asked for it.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);

    Scene* ActiveScene() const { return m_Active.get(); }

    void AddSystem(FrameSystem& system);
    void RemoveSystem(FrameSystem& system);

    // Runs one frame of `deltaSeconds`.
    void Step(double deltaSeconds);

    // From the next frame on, game time stands still (or goes on again).
    void SetTimeStopped(bool stopped) { m_TimeStopped = stopped; }
    bool IsTimeStopped() const { return m_TimeStopped; }

    // A scene became active (after it was built and its components created).
    Event<Scene&> SceneActivated;

private:
    void SwitchTo(const std::string& name);
    void RunPhase(FramePhase phase);

    std::map<std::string, SceneBuilder, std::less<>> m_Builders;
    std::unique_ptr<Scene> m_Active;
    std::vector<FrameSystem*> m_Systems;
    std::string m_PendingScene;
    bool m_HasPending = false;
    std::string m_AsyncScene;
    std::shared_ptr<SceneLoadOperation> m_AsyncOperation;
    std::uint64_t m_AsyncRequestFrame = 0;
    bool m_InFrame = false;
    bool m_TimeStopped = false;
};

}  // namespace platform
