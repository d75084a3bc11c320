// The engine layer's own trace events: `scene` when a scene becomes active,
// `save` and `flush` from the stored settings, `log` for every log line, and
// `text` whenever a text element gets a new string, and the once-per-frame flush of the trace output (an
// Observer-phase system, so the output holds every event of a frame when the frame ends).
#pragma once

#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/stored_settings.h"
#include "platform/ui/ui_observer.h"

namespace platform {

class EngineTrace : public FrameSystem, public LogSink, public SettingsObserver, public UiObserver {
public:
    // Starts observing `engine`, the log and the stored settings.
    explicit EngineTrace(Engine& engine);
    ~EngineTrace() override;
    EngineTrace(const EngineTrace&) = delete;
    EngineTrace& operator=(const EngineTrace&) = delete;

    FramePhase Phase() const override { return FramePhase::Observer; }
    void RunFrame(Scene& scene) override;

    void OnLog(LogLevel level, std::string_view text) override;
    void OnSettingWritten(std::string_view key, int value) override;
    void OnSettingsFlushed() override;
    void OnTextChanged(const Text& text) override;

private:
    void TraceSceneActivated(Scene& scene);

    Engine& m_Engine;
};

}  // namespace platform
