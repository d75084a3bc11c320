// A component whose sound is made as it plays rather than read from a clip:
// a synthesiser, a sequencer. The output mixes every live stream into its
// mixer group's bus, as it does sources, after they have rendered their
// stereo frames into a buffer of the output's.
//
// A stream keeps its own time: Render moves it on by the frames it renders,
// and in runs without an output (headless) the audio system moves it on by
// the frame time with Advance instead, so whatever it decides in time (the
// next beat, the end of a phrase) happens at the same game time either way.
//
// Only active, enabled streams play; the output group works as a source's
// does (none: straight to the output; a group whose mixer has gone: silent).
#pragma once

#include <vector>

#include "platform/audio/audio_mixer_group.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace platform {

class AudioStream : public Component {
public:
    AudioStream() { SetReceivesUpdate(false); }
    ~AudioStream() override;

    AudioMixerGroup* OutputGroup() const { return m_Group.Get(); }
    void SetOutputGroup(AudioMixerGroup* group) { m_Group = group; }
    bool HasOutputGroup() const { return m_Group.WasSet(); }

    // Writes (not adds) `frames` interleaved stereo frames at `sampleRate`
    // and moves the stream on by them.
    virtual void Render(float* stereo, int frames, int sampleRate) = 0;
    // Moves the stream on by `seconds` without making sound.
    virtual void Advance(double seconds) = 0;

    // The active, enabled streams, in no particular order.
    static const std::vector<AudioStream*>& Live();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Unregister();

    Ref<AudioMixerGroup> m_Group;
    int m_LiveIndex = -1;
};

}  // namespace platform
