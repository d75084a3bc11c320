// The audio frame system (Audio phase): once per frame it advances every
// mixer's snapshot transition and every playing source and stream (the
// sequencer) by the frame time.
//
// With an AudioOutput it renders the frame's worth of sound through it (and so
// moves the sources by exactly the frames rendered); without one, as in
// headless runs, it only moves the play positions. Either way IsPlaying and
// the mixer's values follow game time.
#pragma once

#include "platform/audio/audio_output.h"
#include "platform/core/engine.h"

namespace platform {

class AudioSystem : public FrameSystem {
public:
    explicit AudioSystem(AudioOutput* output = nullptr) : m_Output(output) {}

    FramePhase Phase() const override { return FramePhase::Audio; }
    void RunFrame(Scene& scene) override;

    void SetOutput(AudioOutput* output) { m_Output = output; }
    AudioOutput* Output() const { return m_Output; }

    // One frame's work without an engine: what RunFrame does with `deltaSeconds`.
    void Advance(float deltaSeconds);

private:
    AudioOutput* m_Output;
};

}  // namespace platform
