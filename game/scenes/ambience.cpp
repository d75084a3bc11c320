/*
 * Sets up a looping, positioned audio source on an object and returns it for further adjustment.
 */
#include "game/scenes/ambience.h"

#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"

platform::AudioSource& AddBed(platform::SceneObject& object, SoundBank::Bed bed, float volume,
                              platform::AudioMixerGroup* group, float near, float far) {
    auto& source = object.AddComponent<platform::AudioSource>();
    source.SetClip(SoundBank::Get().Ambience(bed));
    source.SetLoop(true);
    source.SetVolume(volume);
    // Fully positional, so the distance range set next governs how loud the bed is.
    source.SetSpatialBlend(1.0f);
    source.SetDistanceRange(near, far);
    source.SetOutputGroup(group);
    source.SetPlayOnStart(true);
    return source;
}
