/*
 * Runs the frame loop over one active scene and swaps that scene for another between frames. Step
 * calls the registered systems phase by phase around the scene's own starts, updates and routines.
 * A load asked for during a frame only leaves a name behind; once the frame's work is over,
 * SwitchTo tears down the old scene, runs the builder registered under that name and announces the
 * result. A scene must be registered before it is asked for.
 */
#include "platform/core/engine.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform {
namespace {
Engine* g_Current = nullptr;
}

Engine::Engine() {
    if (g_Current) Log::Warning("A second engine was created; the newest one is current");
    g_Current = this;
    Time::Reset();
}

Engine::~Engine() {
    if (m_Active) {
        // Systems hear of the unloading while the scene is still whole. They are held by plain
        // pointer, so each must outlive the engine or be removed first.
        for (FrameSystem* s : m_Systems)
            s->OnSceneUnloading(*m_Active);
        m_Active->Unload();
        m_Active.reset();
    }
    // An older engine that goes away must not clear the pointer to a newer one.
    if (g_Current == this) g_Current = nullptr;
}

Engine* Engine::Current() {
    return g_Current;
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    m_Builders[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(std::string_view name) const {
    return m_Builders.find(name) != m_Builders.end();
}

void Engine::StartScene(std::string_view name) {
    SwitchTo(std::string(name));
}

void Engine::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error(fmt::format("No scene is registered under \"{}\"", name));
        return;
    }
    // A second call in the same frame overwrites the first, so the last name wins.
    m_PendingScene = std::string(name);
    m_HasPending = true;
    // Between frames nothing of the scene is running, so the switch need not wait.
    if (!m_InFrame) {
        m_HasPending = false;
        SwitchTo(m_PendingScene);
    }
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(std::string_view name) {
    auto operation = std::make_shared<SceneLoadOperation>();
    if (!HasScene(name)) {
        Log::Error(fmt::format("No scene is registered under \"{}\"", name));
        // Done at once, or a routine waiting on the operation would never resume.
        operation->m_Done = true;
        return operation;
    }
    m_AsyncScene = std::string(name);
    m_AsyncOperation = operation;
    m_AsyncRequestFrame = Time::FrameCount();
    return operation;
}

void Engine::AddSystem(FrameSystem& system) {
    m_Systems.push_back(&system);
    // Stable by phase, so systems of one phase keep their registration order.
    std::stable_sort(m_Systems.begin(), m_Systems.end(),
                     [](const FrameSystem* a, const FrameSystem* b) { return a->Phase() < b->Phase(); });
    // A system added late still gets the activation call for the scene already running.
    if (m_Active) system.OnSceneActivated(*m_Active);
}

void Engine::RemoveSystem(FrameSystem& system) {
    std::erase(m_Systems, &system);
}

void Engine::RunPhase(FramePhase phase) {
    for (std::size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i]->Phase() == phase) m_Systems[i]->RunFrame(*m_Active);
}

void Engine::Step(double deltaSeconds) {
    // Read once, so a SetTimeStopped call in mid-frame cannot change which steps this frame runs.
    const bool stopped = m_TimeStopped;
    Time::BeginFrame(deltaSeconds, stopped);
    m_InFrame = true;
    if (m_Active) {
        Scene& scene = *m_Active;
        RunPhase(FramePhase::Input);
        if (!stopped) {
            RunPhase(FramePhase::Physics);
            scene.RunStarts();
            scene.RunUpdates();
            scene.RunRoutines();
            RunPhase(FramePhase::Animation);
        } else {
            scene.RunUpdates(true);
        }
        RunPhase(FramePhase::Audio);
        RunPhase(FramePhase::Presentation);
        RunPhase(FramePhase::Observer);
        scene.FlushDestroyed();
    }
    m_InFrame = false;

    // A request made in frame 10 fails this test at the end of frame 10 and passes at the end of
    // frame 11. A LoadScene already pending goes first.
    if (m_AsyncOperation && Time::FrameCount() > m_AsyncRequestFrame && !m_HasPending) {
        m_PendingScene = m_AsyncScene;
        m_HasPending = true;
    }
    if (m_HasPending) {
        m_HasPending = false;
        const std::string name = m_PendingScene;
        SwitchTo(name);
    }
}

void Engine::SwitchTo(const std::string& name) {
    auto it = m_Builders.find(name);
    // Checked before anything is unloaded, so an unknown name leaves the active scene running.
    if (it == m_Builders.end()) {
        Log::Error(fmt::format("No scene is registered under \"{}\"", name));
        return;
    }
    if (m_Active) {
        for (FrameSystem* s : m_Systems)
            s->OnSceneUnloading(*m_Active);
        m_Active->Unload();
        m_Active.reset();
    }
    std::shared_ptr<SceneLoadOperation> operation;
    // A plain LoadScene of the same scene also completes the waiting operation.
    if (m_AsyncOperation && m_AsyncScene == name) operation = std::move(m_AsyncOperation);
    m_AsyncOperation.reset();

    m_Active = std::make_unique<Scene>(name);
    {
        // The block closes the build scope before the operation is marked done and listeners are
        // called, so they meet a scene whose build is over.
        Scene::BuildScope scope(*m_Active);
        it->second(*m_Active);
    }
    if (operation) operation->m_Done = true;
    // Listeners first (the trace's `scene` line), then the systems, which may
    // already report on the new scene.
    SceneActivated.Raise(*m_Active);
    for (FrameSystem* s : m_Systems)
        s->OnSceneActivated(*m_Active);
}

}  // namespace platform
