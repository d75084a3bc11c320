// A component that plays one clip at a time.
//
// Play() starts the clip from the beginning and cuts off whatever the source
// was playing; a clip that is not looping stops by itself after its length
// divided by the pitch. What is cut off (by Play, Stop or a new clip) is not
// cut dead where it is heard: it fades out over c_TailFrames (5 ms) under
// what follows, so a weapon's next shot or an enemy's next cry does not
// click. Without an output nothing is heard, and nothing fades. Playback advances with game time in the Audio
// phase (or with the samples an AudioOutput renders), headless runs included, so IsPlaying() follows the clip
// whether or not anything is heard.
//
// Pitch is the playback rate (1 normal, 2 twice as fast and an octave up; 0
// holds the position). Volume is a linear gain in [0, 1]. The spatial blend
// goes from 0 (plain stereo) to 1 (positioned relative to the AudioListener
// with distance rolloff between the minimum and maximum distances).
//
// The output group routes the source through a mixer; without one it goes
// straight to the output. A source whose group's mixer has gone is silent.
//
// Only active, enabled sources play: disabling one (or deactivating its
// object) stops it. With play-on-start set, the source plays its clip each
// time it becomes active and enabled; scene builders set it inside the build,
// before that happens.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer_group.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace platform {

class AudioSource : public Component {
public:
    static constexpr int c_TailFrames = 240;

    AudioSource() { SetReceivesUpdate(false); }
    ~AudioSource() override;

    const AudioClipPtr& Clip() const { return m_Clip; }
    // Changing the clip stops the source.
    void SetClip(AudioClipPtr clip);

    void Play();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    // Seconds into the clip (at the clip's own rate).
    float PlaybackTime() const;

    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    float Pitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    float Volume() const { return m_Volume; }
    void SetVolume(float volume);
    float SpatialBlend() const { return m_SpatialBlend; }
    void SetSpatialBlend(float blend);
    float MinDistance() const { return m_MinDistance; }
    float MaxDistance() const { return m_MaxDistance; }
    void SetDistanceRange(float minDistance, float maxDistance);
    AudioMixerGroup* OutputGroup() const { return m_Group.Get(); }
    void SetOutputGroup(AudioMixerGroup* group) { m_Group = group; }
    bool PlayOnStart() const { return m_PlayOnStart; }
    void SetPlayOnStart(bool play) { m_PlayOnStart = play; }

    // Raised whenever a source starts a clip (the trace listens).
    static inline Event<AudioSource&> Started;

    // The active, enabled sources, in no particular order.
    static const std::vector<AudioSource*>& Live();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioOutput;
    friend class AudioSystem;

    // Moves the play position on by `seconds` of playback time.
    void Advance(double seconds);
    // Mixes `frames` stereo frames into `dest` (null: advance silently),
    // ramping from the last gains to these.
    void MixInto(float* dest, int frames, int outputRate, float leftGain, float rightGain);
    // Mixes what is left of a cut-off clip's fade into `dest` (null: drops it).
    void MixTail(float* dest, int frames);
    void KeepTail();
    void Unregister();

    AudioClipPtr m_Clip;
    Ref<AudioMixerGroup> m_Group;
    bool m_Loop = false;
    bool m_PlayOnStart = false;
    bool m_Playing = false;
    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;
    float m_SpatialBlend = 0.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    double m_Position = 0.0;      // in clip samples
    double m_TailStep = 1.0;      // clip samples an output frame, as last mixed
    float m_AppliedLeft = -1.0f;  // negative: nothing mixed since Play, no ramp
    float m_AppliedRight = -1.0f;
    int m_LiveIndex = -1;

    // The clip last cut off while it was heard, fading out.
    struct Tail {
        AudioClipPtr clip;
        double position = 0.0;
        double step = 0.0;  // clip samples an output frame
        float left = 0.0f, right = 0.0f;
        bool loop = false;
        int remaining = 0;
    };
    Tail m_Tail;
};

}  // namespace platform
