/*
 * Plays a clip by walking a fractional sample position through it and adding interpolated,
 * gain-scaled frames to a stereo buffer, or by moving that position on by time alone when there is
 * no buffer. Play and Stop rewind the position; MixInto and Advance move it on and stop the source
 * at the end of a clip that does not loop. An interruption first copies the playing state into the
 * tail, which MixTail fades out independently of what plays next.
 */
#include "platform/audio/audio_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/live_list.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace platform {

namespace {

// Built on first use, so it exists however early a source joins.
std::vector<AudioSource*>& LiveList() {
    static std::vector<AudioSource*> sources;
    return sources;
}

// A play position this close to the end counts as the end, so that a sum of
// frame times that should land on the clip's length does not run one frame over.
constexpr double c_EndToleranceSamples = 1e-3;

}  // namespace

const std::vector<AudioSource*>& AudioSource::Live() {
    return LiveList();
}

AudioSource::~AudioSource() {
    Unregister();
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == m_Clip) return;
    // Comes before the swap because KeepTail copies the old clip out of m_Clip.
    Stop();
    m_Clip = std::move(clip);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning(
            fmt::format("AudioSource on {}: cannot play while inactive or disabled", GetObject().Path()));
        return;
    }
    if (!m_Clip) {
        Log::Warning(fmt::format("AudioSource on {}: no clip to play", GetObject().Path()));
        return;
    }
    KeepTail();
    m_Position = 0.0;
    // Negative gains make the first MixInto start at its target gains instead of ramping from
    // those of the previous sound.
    m_AppliedLeft = m_AppliedRight = -1.0f;
    m_Playing = m_Clip->SampleCount() > 0;
    // Raised last, so listeners see the new state; an empty clip raises it too, with IsPlaying()
    // false.
    Started.Raise(*this);
}

void AudioSource::Stop() {
    KeepTail();
    m_Playing = false;
    m_Position = 0.0;
}

// Has to run before the position, gains or clip are reset, since it copies them. When it keeps
// nothing, a tail already fading is left alone, so stopping twice does not cut the fade short.
void AudioSource::KeepTail() {
    // Only what has been heard, and has more to it, fades.
    if (!m_Playing || !m_Clip || m_AppliedLeft < 0.0f ||
        m_Position + c_EndToleranceSamples >= static_cast<double>(m_Clip->SampleCount()))
        return;
    m_Tail.clip = m_Clip;
    m_Tail.position = m_Position;
    m_Tail.step = m_TailStep;
    m_Tail.left = m_AppliedLeft;
    m_Tail.right = m_AppliedRight;
    m_Tail.loop = m_Loop;
    m_Tail.remaining = c_TailFrames;
}

void AudioSource::MixTail(float* dest, int frames) {
    if (m_Tail.remaining <= 0) return;
    if (!dest || !m_Tail.clip) {
        m_Tail = Tail();
        return;
    }
    const std::span<const float> samples = m_Tail.clip->Samples();
    const auto count = static_cast<double>(samples.size());
    const int n = std::min(frames, m_Tail.remaining);
    for (int i = 0; i < n; ++i) {
        if (m_Tail.position >= count - c_EndToleranceSamples) {
            // The clip ran out before the fade did; remaining still goes down below, so the tail
            // expires on time.
            if (!m_Tail.loop) break;
            m_Tail.position = std::fmod(m_Tail.position, count);
        }
        const auto index = static_cast<std::size_t>(m_Tail.position);
        const auto frac = static_cast<float>(m_Tail.position - static_cast<double>(index));
        const float a = samples[index];
        const float b = index + 1 < samples.size() ? samples[index + 1] : (m_Tail.loop ? samples[0] : 0.0f);
        // Falls from 1 to 1/240 and carries on across calls: after a block of 100 frames the next
        // starts at 140/240.
        const float fade = static_cast<float>(m_Tail.remaining - i) / static_cast<float>(c_TailFrames);
        const float x = (a + (b - a) * frac) * fade;
        dest[2 * i] += x * m_Tail.left;
        dest[2 * i + 1] += x * m_Tail.right;
        m_Tail.position += m_Tail.step;
    }
    m_Tail.remaining -= n;
    if (m_Tail.remaining <= 0) m_Tail = Tail();
}

float AudioSource::PlaybackTime() const {
    return m_Clip ? static_cast<float>(m_Position / m_Clip->SampleRate()) : 0.0f;
}

void AudioSource::SetPitch(float pitch) {
    m_Pitch = std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
}

void AudioSource::SetVolume(float volume) {
    m_Volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void AudioSource::SetSpatialBlend(float blend) {
    m_SpatialBlend = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::SetDistanceRange(float minDistance, float maxDistance) {
    // The minimum stays above zero, and the maximum is then raised to it if needed: (10, 5) gives
    // 10 and 10.
    m_MinDistance = std::max(std::isfinite(minDistance) ? minDistance : 1.0f, 1e-3f);
    m_MaxDistance = std::max(std::isfinite(maxDistance) ? maxDistance : 500.0f, m_MinDistance);
}

void AudioSource::OnEnable() {
    JoinLiveList(LiveList(), this, &AudioSource::m_LiveIndex);
    if (m_PlayOnStart && m_Clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    Unregister();
}

void AudioSource::OnDestroy() {
    Stop();
    Unregister();
}

// Can run several times for one source (disable, destroy, destructor).
void AudioSource::Unregister() {
    LeaveLiveList(LiveList(), this, &AudioSource::m_LiveIndex);
}

void AudioSource::Advance(double seconds) {
    m_Tail.remaining = 0;  // nothing is heard, so nothing fades
    if (!m_Playing || !m_Clip) return;
    const auto count = static_cast<double>(m_Clip->SampleCount());
    // At pitch 2, half a second of a 48000 Hz clip moves the position 48000 samples.
    m_Position += seconds * m_Pitch * m_Clip->SampleRate();
    if (m_Position + c_EndToleranceSamples < count) return;
    if (m_Loop) {
        m_Position = std::fmod(m_Position, count);
        if (m_Position + c_EndToleranceSamples >= count) m_Position = 0.0;
    } else {
        Stop();
    }
}

void AudioSource::MixInto(float* dest, int frames, int outputRate, float leftGain, float rightGain) {
    if (!m_Playing || !m_Clip || frames <= 0) return;
    if (dest == nullptr) {
        Advance(static_cast<double>(frames) / outputRate);
        return;
    }
    const std::span<const float> samples = m_Clip->Samples();
    const std::size_t count = samples.size();
    const double end = static_cast<double>(count) - c_EndToleranceSamples;
    // Clip samples per output frame, which also converts the rate: a 24000 Hz clip at pitch 1 into
    // 48000 Hz output steps by 0.5.
    const double step = static_cast<double>(m_Pitch) * m_Clip->SampleRate() / outputRate;
    m_TailStep = step;

    // Gains ramp across the block so that volume and position changes do not click.
    const float startLeft = m_AppliedLeft < 0.0f ? leftGain : m_AppliedLeft;
    const float startRight = m_AppliedRight < 0.0f ? rightGain : m_AppliedRight;
    // The last frame falls one step short of the target, where the next block begins: from 0 to 1
    // over 256 frames ends at 255/256.
    const float stepLeft = (leftGain - startLeft) / static_cast<float>(frames);
    const float stepRight = (rightGain - startRight) / static_cast<float>(frames);
    m_AppliedLeft = leftGain;
    m_AppliedRight = rightGain;

    double pos = m_Position;
    for (int i = 0; i < frames; ++i) {
        if (pos >= end) {
            if (!m_Loop) {
                m_Position = pos;  // at its end: nothing is left to fade
                Stop();
                return;
            }
            pos = std::fmod(pos, static_cast<double>(count));
            // A position within the tolerance below the end passes through fmod unchanged, so it
            // is sent to the start here.
            if (pos >= end) pos = 0.0;
        }
        const auto index = static_cast<std::size_t>(pos);
        const auto frac = static_cast<float>(pos - static_cast<double>(index));
        const float a = samples[index];
        // The last sample blends towards the first when looping, for a seamless join, and towards
        // silence otherwise.
        const float b = index + 1 < count ? samples[index + 1] : (m_Loop ? samples[0] : 0.0f);
        const float s = a + (b - a) * frac;
        dest[2 * i] += s * (startLeft + stepLeft * static_cast<float>(i));
        dest[2 * i + 1] += s * (startRight + stepRight * static_cast<float>(i));
        pos += step;
    }
    m_Position = pos;
    // Settles the end now, so IsPlaying() turns false with this block rather than at the next one.
    if (m_Position >= end) {
        if (m_Loop) {
            m_Position = std::fmod(m_Position, static_cast<double>(count));
            if (m_Position >= end) m_Position = 0.0;
        } else {
            Stop();
        }
    }
}

}  // namespace platform
