// The sound of a front end that plays in real time (desktop, headset): the
// default output device opened, SDL's dummy driver where it cannot be (with a
// warning), or none with --mute; either way the mixer renders every frame's
// sound into `output`, so that muted runs take the same path.
#pragma once

#include <string_view>

namespace platform {

class AudioOutput;
class AudioSystem;
class SdlAudioDevice;

// `frontEnd` starts the warnings ("Desktop").
void OpenFrontEndSound(std::string_view frontEnd, bool mute, SdlAudioDevice& device, AudioOutput& output,
                       AudioSystem& audio);

}  // namespace platform
