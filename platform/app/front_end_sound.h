// The sound of a front end that plays in real time (desktop, headset): the
// default output device opened, SDL's dummy driver where it cannot be (with a
// warning), or none with --mute; either way the mixer renders every frame's
// sound into `output`, so that muted runs take the same path.
#pragma once

#include <SDL.h>

#include <string_view>

namespace platform {

class AudioOutput;
class AudioSystem;
class SdlAudioDevice;

// `frontEnd` starts the warnings ("Desktop").
void OpenFrontEndSound(std::string_view frontEnd, bool mute, SdlAudioDevice& device, AudioOutput& output,
                       AudioSystem& audio);

// At the end of the run: the mixer (when `audio` still renders into `output`)
// and the device let go of each other, and the device closes.
void CloseFrontEndSound(SdlAudioDevice& device, AudioOutput& output, AudioSystem* audio);

// After SDL_AUDIODEVICEREMOVED: when it was `device` that went (unplugged),
// goes on with whatever is the default now, or silently, with a warning.
void OnSoundDeviceRemoved(std::string_view frontEnd, const SDL_AudioDeviceEvent& event,
                          SdlAudioDevice& device, AudioOutput& output);

}  // namespace platform
