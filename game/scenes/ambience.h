// Ambience beds: a looping bed of the sound bank played from a place in the
// world for as long as its object is active (the corridors on a floor, the
// lobby's room, the car).
#pragma once

#include "game/scenes/sound_bank.h"

namespace platform {
class AudioMixerGroup;
class AudioSource;
class SceneObject;
}  // namespace platform

// Adds the looping source to `object`: positioned, full up to `near` metres
// and rolling off to `far`.
platform::AudioSource& AddBed(platform::SceneObject& object, SoundBank::Bed bed, float volume,
                              platform::AudioMixerGroup* group, float near = 1.0f, float far = 20.0f);
