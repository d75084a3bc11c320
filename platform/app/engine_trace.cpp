#include "platform/app/engine_trace.h"

#include "platform/app/trace.h"

namespace platform {

EngineTrace::EngineTrace(Engine& engine) : m_Engine(engine) {
    m_Engine.SceneActivated.Subscribe<&EngineTrace::TraceSceneActivated>(this);
    m_Engine.AddSystem(*this);
    Log::AddSink(this);
    StoredSettings::Get().AddObserver(this);
}

EngineTrace::~EngineTrace() {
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

}  // namespace platform
