#include "platform/desktop/sdl_audio_device.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace platform {

SdlAudioDevice::SdlAudioDevice() : m_Ring(c_RingFrames), m_Player(m_Ring, c_DeviceFrames) {}

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

bool SdlAudioDevice::OpenDevice(std::string& problem) {
    SDL_AudioSpec wanted{};
    wanted.freq = c_SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = c_DeviceFrames;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Rate, format, channels and block size are SDL's to adapt to the device.
    m_Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_Device == 0) {
        problem = SDL_GetError();
        return false;
    }
    m_BlockFrames = obtained.samples > 0 ? obtained.samples : c_DeviceFrames;
    SetBounds(static_cast<std::size_t>(c_ShortestFrameSeconds * c_SampleRate));
    m_WrittenAtFrameEnd = m_Ring.FramesWritten();
    const char* driver = SDL_GetCurrentAudioDriver();
    m_Driver = driver ? driver : "unknown";
    return true;
}

// On a fresh opening, true with an empty `problem` means a real device; true with text means the
// dummy driver runs and the text says why the real one did not; false means neither worked.
bool SdlAudioDevice::Open(std::string& problem) {
    problem.clear();
    if (IsOpen()) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        m_InitedSubsystem = true;
        if (OpenDevice(problem)) {
            SDL_PauseAudioDevice(m_Device, 0);
            return true;
        }
        // The driver came up but has no device: switch the driver to dummy.
        SDL_AudioQuit();
        // Kept aside because the second OpenDevice may overwrite `problem`.
        const std::string realProblem = problem;
        // SDL_AudioInit picks the driver by name and leaves the subsystem's count alone, so the
        // single SDL_QuitSubSystem in Close still matches.
        if (SDL_AudioInit("dummy") == 0 && OpenDevice(problem)) {
            problem = realProblem;
            SDL_PauseAudioDevice(m_Device, 0);
            return true;
        }
        problem = fmt::format("{}; SDL's dummy driver failed too: {}", realProblem, SDL_GetError());
        return false;
    }
    // No driver at all: bring the subsystem up on the dummy one.
    const std::string realProblem = SDL_GetError();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        m_InitedSubsystem = true;
        if (OpenDevice(problem)) {
            problem = realProblem;
            SDL_PauseAudioDevice(m_Device, 0);
            return true;
        }
    }
    problem = fmt::format("{}; SDL's dummy driver failed too: {}", realProblem, SDL_GetError());
    return false;
}

void SdlAudioDevice::Close() {
    // Closing the device ends its callbacks, so Fill no longer runs on this object once this
    // returns.
    if (m_Device != 0) {
        SDL_CloseAudioDevice(m_Device);
        m_Device = 0;
    }
    if (m_InitedSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_InitedSubsystem = false;
    }
}

void SdlAudioDevice::Write(std::span<const float> stereoInterleaved) {
    const std::size_t frames = stereoInterleaved.size() / AudioRing::c_Channels;
    // What the ring did not take is counted as refused, not retried.
    m_Refused += frames - m_Ring.Write(stereoInterleaved);
}

void SdlAudioDevice::EndFrame() {
    const std::uint64_t written = m_Ring.FramesWritten();
    const auto frame = static_cast<double>(written - m_WrittenAtFrameEnd);
    m_WrittenAtFrameEnd = written;
    // The longest recent frame, forgotten slowly (in about a second at 60
    // frames a second), so one quick frame after slow ones cuts nothing.
    m_FramePeak = std::max(frame, m_FramePeak * c_PeakDecay);
    SetBounds(std::max(static_cast<std::size_t>(m_FramePeak),
                       static_cast<std::size_t>(c_ShortestFrameSeconds * c_SampleRate)));
}

// A frame's sound and a block more, beside the player's fade-out reserve:
// the next frame's then comes while this plays. The player cuts whole
// blocks once a block more than that has piled up.
void SdlAudioDevice::SetBounds(std::size_t frameFrames) {
    const std::size_t held =
        frameFrames + AudioRingPlayer::c_FadeFrames + static_cast<std::size_t>(m_BlockFrames);
    m_Player.SetBounds(held, held);
}

void SdlAudioDevice::Mark(std::uint64_t frameIndex) {
    // The old result is cleared before the new mark is published. The other way round, Fill could
    // answer the new mark at once and have its answer wiped.
    m_MarkCopiedNs.store(0, std::memory_order_relaxed);
    m_MarkFrame.store(frameIndex, std::memory_order_release);
}

std::optional<SdlAudioDevice::Clock::time_point> SdlAudioDevice::MarkCopied() const {
    const std::int64_t ns = m_MarkCopiedNs.load(std::memory_order_acquire);
    // Zero means no answer yet, a negative value that the frame was dropped, a positive one the
    // time.
    if (ns <= 0) return std::nullopt;
    return Clock::time_point(std::chrono::nanoseconds(ns));
}

bool SdlAudioDevice::MarkDropped() const {
    return m_MarkCopiedNs.load(std::memory_order_acquire) < 0;
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
    // With two channels of 4-byte floats, 4096 bytes are 512 frames.
    const auto frames = static_cast<std::size_t>(bytes) / (AudioRing::c_Channels * sizeof(float));
    static_cast<SdlAudioDevice*>(self)->Fill(reinterpret_cast<float*>(stream), frames);
}

// Runs on SDL's device thread.
void SdlAudioDevice::Fill(float* out, std::size_t frames) {
    const AudioRingPlayer::Played played = m_Player.Fill(out, frames);
    const std::uint64_t mark = m_MarkFrame.load(std::memory_order_acquire);
    if (mark == c_NoMark || mark < played.first) return;
    // Where the marked frame lies in this block, if it was heard at all.
    std::uint64_t offset = mark - played.first;
    if (played.skipped > 0 && offset >= played.cutAt) {
        if (offset < played.cutAt + played.skipped) {
            m_MarkFrame.store(c_NoMark, std::memory_order_relaxed);
            m_MarkCopiedNs.store(-1, std::memory_order_release);
            return;
        }
        offset -= played.skipped;
    }
    if (offset >= played.real) return;
    // The block starts playing now; the marked frame lies this far into it.
    const auto at =
        Clock::now() +
        std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(offset) * 1e9 / c_SampleRate));
    m_MarkFrame.store(c_NoMark, std::memory_order_relaxed);
    m_MarkCopiedNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count(),
                         std::memory_order_release);
}

}  // namespace platform
