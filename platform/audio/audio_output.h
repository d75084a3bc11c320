// Mixes every playing source into interleaved stereo.
//
// Each source goes into the bus of its mixer group (or straight into the
// output), scaled by its volume and its spatial gains, and so does what each
// stream (AudioStream) renders; then every group, the
// deepest first, is low-passed, scaled by its volume (ramped across the block
// to avoid zipper noise) and added into its parent, and each mixer's Master
// into the output. Rendering advances the sources by the frames rendered, so
// rendering and game time tell the same story.
//
// Work is done in blocks of c_BlockFrames; the buses grow once to that size,
// so rendering allocates nothing after the first call.
//
// The sum passes through a look-ahead limiter (Limiter) last of all, so the
// output never clips however many sounds pile up; below its ceiling it only
// delays the sound by 1.5 ms.
//
// What RenderSeconds renders goes to every sink attached, in the order they
// were added: the sound device and a file recorder hear the same samples, and
// either can come and go (a device unplugged) without the other noticing.
#pragma once

#include <span>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/limiter.h"

namespace platform {

class AudioSource;
class AudioStream;

class AudioOutput {
public:
    static constexpr int c_BlockFrames = 256;

    // Receives what the output renders, block by block (a sound device, a file).
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void Write(std::span<const float> stereoInterleaved) = 0;
    };

    explicit AudioOutput(int sampleRate = AudioClip::c_DefaultSampleRate);

    int SampleRate() const { return m_SampleRate; }
    const Limiter& MasterLimiter() const { return m_Limiter; }

    // Overwrites `frames` stereo frames (2 × frames floats) with the mix.
    void Render(float* stereoInterleaved, int frames);

    // Attaching a sink twice, or detaching one that is not attached, changes nothing.
    void AddSink(Sink& sink);
    void RemoveSink(Sink& sink);
    bool HasSink(const Sink& sink) const;
    // Renders `seconds` of sound to the sinks (or to nowhere), carrying the
    // fraction of a frame over to the next call.
    void RenderSeconds(double seconds);

private:
    void RenderBlock(float* out, int frames);
    void MixSource(AudioSource& source, float* out, int frames);
    void MixStream(AudioStream& stream, float* out, int frames);

    int m_SampleRate;
    std::vector<Sink*> m_Sinks;
    double m_FrameCarry = 0.0;
    std::vector<float> m_Scratch;
    std::vector<float> m_StreamBuffer;
    Limiter m_Limiter;
    bool m_WarnedNoListener = false;
};

}  // namespace platform
