/*
 * Carries sound from Write to Pull through a ring and trims the backlog in Pull. Open registers
 * the device that the C callback finds through g_Device; without one the callback writes silence.
 */
#include "platform/web/web_audio_device.h"

#include <emscripten/emscripten.h>

#include "platform/web/web_page.h"

namespace platform {
namespace {

WebAudioDevice* g_Device = nullptr;

}  // namespace

WebAudioDevice::WebAudioDevice() : m_Ring(static_cast<std::size_t>(c_SampleRate / 4)) {}

bool WebAudioDevice::Open() {
    // Set before the page is asked, so a callback that comes at once finds the device.
    g_Device = this;
    m_Open = web_page::OpenAudio(c_SampleRate);
    if (!m_Open) g_Device = nullptr;
    return m_Open;
}

void WebAudioDevice::Write(std::span<const float> stereoInterleaved) {
    if (m_Open) m_Ring.Write(stereoInterleaved);
}

void WebAudioDevice::Pull(float* out, int frames) {
    // For 512 frames the limit is 1440 + 512 = 1952; with 3000 queued, 1048 are to be skipped.
    const auto limit = static_cast<std::size_t>(c_MaxQueuedSeconds * c_SampleRate) + static_cast<std::size_t>(frames);
    if (const std::size_t queued = m_Ring.AvailableFrames(); queued > limit) m_Dropped += m_Ring.Skip(queued - limit);
    // Taken before Read, which uses up this block.
    m_Latency.Add(static_cast<double>(m_Ring.AvailableFrames() + static_cast<std::size_t>(frames)) / c_SampleRate +
                  web_page::AudioLatency());
    m_Ring.Read(out, static_cast<std::size_t>(frames));
}

}  // namespace platform

// Web Audio's callback: `frames` interleaved stereo frames into `out`.
extern "C" EMSCRIPTEN_KEEPALIVE void es_web_audio_pull(float* out, int frames) {
    if (platform::g_Device) {
        platform::g_Device->Pull(out, frames);
    } else {
        for (int i = 0; i < 2 * frames; ++i)
            out[i] = 0.0f;
    }
}
