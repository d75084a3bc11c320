// Audio clips: named mono sample data at a sample rate.
//
// A clip is immutable once made and shared by handle (AudioClipPtr), so the
// lists a scene holds and the sources that play them point at the same
// samples. Samples are floats in [-1, 1]; the mixer does not clip, it sums.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    static constexpr int c_DefaultSampleRate = 48000;

    // A sample rate of 0 or less is reported and replaced by the default rate;
    // samples that are not finite are reported and replaced by silence, so a
    // clip never carries data that would poison a mix.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    static AudioClipPtr Create(std::string name, int sampleRate, std::vector<float> samples) {
        return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(samples));
    }

    const std::string& Name() const { return m_Name; }
    int SampleRate() const { return m_SampleRate; }
    std::size_t SampleCount() const { return m_Samples.size(); }
    std::span<const float> Samples() const { return m_Samples; }
    // Seconds at normal pitch.
    float Length() const { return static_cast<float>(static_cast<double>(m_Samples.size()) / m_SampleRate); }

private:
    std::string m_Name;
    int m_SampleRate;
    std::vector<float> m_Samples;
};

}  // namespace platform
