/*
 * Mixes live sources and streams into interleaved stereo, block by block. Render fills a caller's
 * buffer, while RenderSeconds turns elapsed time into frames and hands them to the sinks; both go
 * through RenderBlock. That adds each voice to its group's bus or straight to the output, folds
 * the buses up to the master group and limits the sum. The applied gains stay in the groups
 * between blocks, so levels ramp on from where the last block ended.
 */
#include "platform/audio/audio_output.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_stream.h"
#include "platform/audio/spatializer.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace platform {

AudioOutput::AudioOutput(int sampleRate) : m_SampleRate(sampleRate), m_Limiter(sampleRate) {
    if (m_SampleRate <= 0) {
        Log::Warning(fmt::format("Audio output: sample rate {} is not positive, using {}", sampleRate,
                                 AudioClip::c_DefaultSampleRate));
        m_SampleRate = AudioClip::c_DefaultSampleRate;
        m_Limiter = Limiter(m_SampleRate);
    }
    m_Scratch.resize(2 * c_BlockFrames);
    m_StreamBuffer.resize(2 * c_BlockFrames);
}

void AudioOutput::Render(float* stereoInterleaved, int frames) {
    while (frames > 0) {
        // Group buses and the stream buffer hold c_BlockFrames stereo frames, so a longer request
        // must be split.
        const int n = std::min(frames, c_BlockFrames);
        RenderBlock(stereoInterleaved, n);
        stereoInterleaved += 2 * n;
        frames -= n;
    }
}

// Keeps a bare pointer, so a sink must be removed before it is destroyed. Adding one twice has no
// effect; it would otherwise get every block twice.
void AudioOutput::AddSink(Sink& sink) {
    if (!HasSink(sink)) m_Sinks.push_back(&sink);
}

void AudioOutput::RemoveSink(Sink& sink) {
    std::erase(m_Sinks, &sink);
}

bool AudioOutput::HasSink(const Sink& sink) const {
    return std::find(m_Sinks.begin(), m_Sinks.end(), &sink) != m_Sinks.end();
}

void AudioOutput::RenderSeconds(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0)) return;
    m_FrameCarry += seconds * m_SampleRate;
    // The fraction of a frame is carried to the next call: at 48000 Hz, steps of 1/90 s are 533.33
    // frames and give 533, 533, 534. The small bias keeps a sum like 799.9999999 from losing a
    // frame, and the clamp below removes the slightly negative carry it can leave.
    auto frames = static_cast<int>(std::floor(m_FrameCarry + 1e-6));
    m_FrameCarry = std::max(m_FrameCarry - frames, 0.0);
    while (frames > 0) {
        const int n = std::min(frames, c_BlockFrames);
        RenderBlock(m_Scratch.data(), n);
        const std::span<const float> block(m_Scratch.data(), static_cast<std::size_t>(2 * n));
        for (Sink* sink : m_Sinks)
            sink->Write(block);
        frames -= n;
    }
}

void AudioOutput::RenderBlock(float* out, int frames) {
    const auto samples = static_cast<std::size_t>(2 * frames);
    std::fill(out, out + samples, 0.0f);
    for (AudioMixer* mixer : AudioMixer::All()) {
        for (const auto& g : mixer->Groups()) {
            if (g->m_Bus.size() < 2 * static_cast<std::size_t>(c_BlockFrames))
                g->m_Bus.resize(2 * static_cast<std::size_t>(c_BlockFrames));
            std::fill(g->m_Bus.begin(), g->m_Bus.begin() + static_cast<std::ptrdiff_t>(samples), 0.0f);
        }
    }

    // A source may stop (and nothing else) while it mixes, so the live list
    // does not change under this loop.
    for (AudioSource* source : AudioSource::Live())
        MixSource(*source, out, frames);
    for (AudioStream* stream : AudioStream::Live())
        MixStream(*stream, out, frames);

    // Groups are stored parent before child, so walking backwards finishes each child before its
    // parent's bus is filtered and scaled. Forwards, a child's sound would reach a bus that had
    // already been passed on.
    for (AudioMixer* mixer : AudioMixer::All()) {
        const auto& groups = mixer->Groups();
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            AudioMixerGroup& g = **it;
            float* bus = g.m_Bus.data();
            g.m_Filter.SetCutoff(g.m_CutoffHz, m_SampleRate);
            g.m_Filter.Process(bus, frames);
            const float target = AudioMixer::DbToGain(g.EffectiveVolumeDb());
            const float start = g.m_AppliedGain < 0.0f ? target : g.m_AppliedGain;
            // Ramps the gain across the block to avoid a jump: from 1 to 0.5 over 500 frames the
            // step is -0.001, the last frame gets 0.501 and the next block starts at 0.5.
            const float step = (target - start) / static_cast<float>(frames);
            g.m_AppliedGain = target;
            float* dest = g.m_Parent ? g.m_Parent->m_Bus.data() : out;
            for (int i = 0; i < frames; ++i) {
                const float gain = start + step * static_cast<float>(i);
                dest[2 * i] += bus[2 * i] * gain;
                dest[2 * i + 1] += bus[2 * i + 1] * gain;
            }
        }
    }
    m_Limiter.Process(out, frames);
}

void AudioOutput::MixSource(AudioSource& source, float* out, int frames) {
    float* dest = out;
    if (source.m_Group.WasSet()) {
        AudioMixerGroup* group = source.m_Group.Get();
        dest = group ? group->m_Bus.data() : nullptr;  // a group that has gone: silent
    }
    // Comes before the playing check, so a stopped source still gets this call. `dest` may be null
    // here and in MixInto.
    source.MixTail(dest, frames);
    if (!source.IsPlaying() || !source.Clip()) return;

    Spatializer::Gains gains;
    if (source.SpatialBlend() > 0.0f) {
        if (const AudioListener* listener = AudioListener::Current()) {
            // Rearms the warning, so losing the listener again is reported again.
            m_WarnedNoListener = false;
            const Transform& ear = listener->GetTransform();
            gains = Spatializer::Compute(ear.Position(), ear.Right(), source.GetTransform().Position(),
                                         source.SpatialBlend(), source.MinDistance(), source.MaxDistance());
        } else if (!m_WarnedNoListener) {
            m_WarnedNoListener = true;
            Log::Warning("Audio output: no AudioListener in the scene; spatial sources play unpositioned");
        }
    }
    const float volume = source.Volume();
    source.MixInto(dest, frames, m_SampleRate, gains.left * volume, gains.right * volume);
}

}  // namespace platform

namespace platform {

void AudioOutput::MixStream(AudioStream& stream, float* out, int frames) {
    float* dest = out;
    if (stream.HasOutputGroup()) {
        AudioMixerGroup* group = stream.OutputGroup();
        if (!group) {  // a group that has gone: silent, but the stream keeps its time
            stream.Advance(static_cast<double>(frames) / m_SampleRate);
            return;
        }
        dest = group->m_Bus.data();
    }
    // Needs a buffer apart from m_Scratch, which is itself the output when RenderSeconds is the
    // caller.
    float* buffer = m_StreamBuffer.data();
    stream.Render(buffer, frames, m_SampleRate);
    for (int i = 0; i < 2 * frames; ++i)
        dest[i] += buffer[i];
}

}  // namespace platform
