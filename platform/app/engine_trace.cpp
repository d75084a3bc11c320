/*
 * Turns notifications from the engine, the log, the stored settings and the UI into trace events.
 * The constructor registers this object with each source, the callbacks emit events as they are
 * notified, and RunFrame flushes the gathered output once a frame. The engine is held by reference
 * and used again in the destructor, so it must outlive this object.
 */
#include "platform/app/engine_trace.h"

#include "platform/app/trace.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

namespace platform {

EngineTrace::EngineTrace(Engine& engine) : m_Engine(engine) {
    m_Engine.SceneActivated.Subscribe<&EngineTrace::TraceSceneActivated>(this);
    m_Engine.AddSystem(*this);
    Log::AddSink(this);
    StoredSettings::Get().AddObserver(this);
    UiObserver::Add(this);
}

EngineTrace::~EngineTrace() {
    // Registrations are undone in the reverse order of the constructor. The sources were given a
    // bare `this`, so one left out here would go on calling a destroyed object.
    UiObserver::Remove(this);
    StoredSettings::Get().RemoveObserver(this);
    Log::RemoveSink(this);
    m_Engine.RemoveSystem(*this);
    m_Engine.SceneActivated.Unsubscribe<&EngineTrace::TraceSceneActivated>(this);
}

void EngineTrace::RunFrame(Scene&) {
    Trace::FlushOutput();
}

void EngineTrace::TraceSceneActivated(Scene& scene) {
    Trace::Emit("scene").Str("name", scene.Name());
}

void EngineTrace::OnLog(LogLevel level, std::string_view text) {
    Trace::Emit("log").Str("level", LogLevelName(level)).Str("text", text);
}

void EngineTrace::OnSettingWritten(std::string_view key, int value) {
    Trace::Emit("save").Str("key", key).Int("value", value);
}

void EngineTrace::OnSettingsFlushed() {
    Trace::Emit("flush");
}

void EngineTrace::OnTextChanged(const Text& text) {
    // What a scene or a pool copy is built with is its content, not a change.
    if (text.GetScene().IsBuilding()) return;
    Trace::Builder event = Trace::Emit("text");
    // The path is built only when someone records the trace.
    if (event.Active()) event.Str("path", text.GetObject().Path()).Str("text", text.GetText());
}

}  // namespace platform
