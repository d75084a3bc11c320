#include "platform/audio/audio_ring_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace platform {
namespace {

constexpr std::size_t c_Fade = AudioRingPlayer::c_FadeFrames;
constexpr int c_Channels = AudioRing::c_Channels;

// Frame i of a fade from 0 to 1 over c_Fade frames, both ends excluded.
float Rise(std::size_t i) {
    return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(i + 1) /
                                  static_cast<float>(c_Fade + 1));
}

}  // namespace

AudioRingPlayer::AudioRingPlayer(AudioRing& ring, std::size_t blockFrames)
    : m_Ring(ring),
      m_BlockFrames(std::max<std::size_t>(blockFrames, 1)),
      m_Cushion(2 * m_BlockFrames),
      m_Most(4 * m_BlockFrames) {}

void AudioRingPlayer::SetBounds(std::size_t cushion, std::size_t most) {
    m_Cushion.store(cushion, std::memory_order_relaxed);
    m_Most.store(std::max(most, cushion), std::memory_order_relaxed);
}

// Reads up to `frames` frames, fading them while a fade is under way.
std::size_t AudioRingPlayer::ReadFaded(float* out, std::size_t frames) {
    const std::size_t got = m_Ring.Read(out, frames);
    if (m_State != State::FadingIn && m_State != State::FadingOut) return got;
    for (std::size_t i = 0; i < got && m_FadePosition < c_Fade; ++i) {
        const float g =
            m_State == State::FadingOut ? Rise(c_Fade - 1 - m_FadePosition) : Rise(m_FadePosition);
        out[c_Channels * i] *= g;
        out[c_Channels * i + 1] *= g;
        ++m_FadePosition;
    }
    return got;
}

AudioRingPlayer::Played AudioRingPlayer::Fill(float* out, std::size_t frames) {
    Played played;
    std::size_t held = m_Ring.AvailableFrames();
    const std::size_t cushion = m_Cushion.load(std::memory_order_relaxed);
    const std::size_t most = m_Most.load(std::memory_order_relaxed);
    // Enough for this block with the fade-out reserve left over.
    const std::size_t enough = frames + c_Fade;

    if (m_State == State::Refilling && held >= std::max(cushion, enough)) {
        m_State = State::FadingIn;
        m_FadePosition = 0;
    }
    if (held >= most + m_BlockFrames &&
        (m_State == State::Playing || (m_State == State::FadingIn && m_FadePosition == 0))) {
        // Whole blocks of what lies beyond the bound (less than a block waits).
        std::size_t cut = (held - most) / m_BlockFrames * m_BlockFrames;
        while (cut > 0 && held - cut < enough)
            cut = cut > m_BlockFrames ? cut - m_BlockFrames : 0;
        if (m_State == State::FadingIn) {
            // Coming out of silence: the fade-in hides the cut, made before
            // the first frame this block plays.
            played.first = m_Ring.FramesRead();
            played.skipped = m_Ring.Skip(cut);
            held -= played.skipped;
            m_Dropped.fetch_add(cut, std::memory_order_relaxed);
        } else if (cut >= c_Fade) {
            m_State = State::FadingOut;
            m_FadePosition = 0;
            m_SkipAfterFade = cut - c_Fade;
            m_Dropped.fetch_add(cut, std::memory_order_relaxed);
        }
    }

    if (played.skipped == 0) played.first = m_Ring.FramesRead();
    std::size_t done = 0;
    while (done < frames && m_State != State::Refilling) {
        float* at = out + c_Channels * done;
        if (m_State == State::FadingOut) {
            const std::size_t got = ReadFaded(at, std::min({frames - done, c_Fade - m_FadePosition, held}));
            done += got;
            held -= got;
            if (m_FadePosition < c_Fade && got > 0) continue;
            if (m_SkipAfterFade > 0) {
                // The cut: the sound after it fades in.
                played.cutAt = done;
                played.skipped = m_Ring.Skip(m_SkipAfterFade);
                held -= played.skipped;
                m_SkipAfterFade = 0;
                m_State = State::FadingIn;
            } else {
                m_State = State::Refilling;
            }
            m_FadePosition = 0;
            continue;
        }
        // Play what lies beyond the reserve; when that runs out, the reserve
        // fades out and silence follows until the ring is refilled.
        const std::size_t beyond = held > c_Fade ? held - c_Fade : 0;
        const std::size_t got = ReadFaded(at, std::min(frames - done, beyond));
        done += got;
        held -= got;
        if (m_State == State::FadingIn && m_FadePosition >= c_Fade) m_State = State::Playing;
        if (done < frames && m_State != State::FadingIn) {
            m_State = State::FadingOut;
            m_FadePosition = 0;
        } else if (done < frames) {
            // A fade-in cut short turns into a fade-out from the gain it reached.
            m_State = State::FadingOut;
            m_FadePosition = c_Fade - m_FadePosition;
        }
    }
    played.real = done;
    if (done < frames) {
        std::memset(out + c_Channels * done, 0, (frames - done) * c_Channels * sizeof(float));
        m_Silent.fetch_add(frames - done, std::memory_order_relaxed);
    }
    return played;
}

}  // namespace platform
