/*
 * Repairs a clip's data once, in the constructor, since the clip is read-only afterwards and
 * Length divides by the sample rate.
 */
#include "platform/audio/audio_clip.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/log.h"

namespace platform {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : m_Name(std::move(name)), m_SampleRate(sampleRate), m_Samples(std::move(samples)) {
    if (m_SampleRate <= 0) {
        Log::Warning(fmt::format("Audio clip {}: sample rate {} is not positive, using {}", m_Name,
                                 sampleRate, c_DefaultSampleRate));
        m_SampleRate = c_DefaultSampleRate;
    }
    std::size_t bad = 0;
    std::size_t first = 0;
    // Bad samples are silenced and counted in one pass, then reported together, so a clip full of
    // NaN gives a single warning.
    for (std::size_t i = 0; i < m_Samples.size(); ++i) {
        if (!std::isfinite(m_Samples[i])) {
            if (bad++ == 0) first = i;
            m_Samples[i] = 0.0f;
        }
    }
    if (bad > 0)
        Log::Warning(fmt::format("Audio clip {}: {} samples are not finite (first at sample {}); silenced",
                                 m_Name, bad, first));
}

}  // namespace platform
