#include "platform/audio/audio_system.h"

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_stream.h"
#include "platform/core/time.h"

namespace platform {

void AudioSystem::RunFrame(Scene& /*scene*/) {
    // Sound follows the frame's own time: it plays on (and the device stays
    // fed) while game time stands still.
    Advance(Time::FrameSeconds());
}

void AudioSystem::Advance(float deltaSeconds) {
    if (!(deltaSeconds > 0.0f)) return;
    for (AudioMixer* mixer : AudioMixer::All())
        mixer->Update(deltaSeconds);
    if (m_Output) {
        m_Output->RenderSeconds(deltaSeconds);
        return;
    }
    for (AudioSource* source : AudioSource::Live())
        source->Advance(deltaSeconds);
    for (AudioStream* stream : AudioStream::Live())
        stream->Advance(deltaSeconds);
}

}  // namespace platform
