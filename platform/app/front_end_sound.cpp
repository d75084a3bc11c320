/*
 * Joins an SDL sound device to the mixer's output and parts them again. Sound is optional: muting,
 * a failed open or an unplugged device only logs a warning, and play goes on with an output that
 * lacks this sink.
 */
#include "platform/app/front_end_sound.h"

#include <fmt/format.h>

#include <string>

#include "platform/audio/audio_output.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/desktop/sdl_audio_device.h"

namespace platform {

void OpenFrontEndSound(std::string_view frontEnd, bool mute, SdlAudioDevice& device, AudioOutput& output,
                       AudioSystem& audio) {
    if (mute) {
        Log::Warning(fmt::format("{}: --mute: playing without sound", frontEnd));
    } else {
        std::string problem;
        const bool opened = device.Open(problem);
        if (!problem.empty())
            Log::Warning(fmt::format("{}: no sound device ({}): playing without sound", frontEnd, problem));
        if (opened) output.AddSink(device);
    }
    // Set even when muted or without a device, so a device opened later only has to be added as a
    // sink.
    audio.SetOutput(&output);
}

void CloseFrontEndSound(SdlAudioDevice& device, AudioOutput& output, AudioSystem* audio) {
    // Detaches only an output that is still this one. `audio` is null if the front end was never
    // opened.
    if (audio && audio->Output() == &output) audio->SetOutput(nullptr);
    output.RemoveSink(device);
    device.Close();
}

void OnSoundDeviceRemoved(std::string_view frontEnd, const SDL_AudioDeviceEvent& event,
                          SdlAudioDevice& device, AudioOutput& output) {
    // Recording devices and other playback devices do not concern this one.
    if (event.iscapture || event.which != device.DeviceId()) return;
    output.RemoveSink(device);
    device.Close();
    std::string problem;
    const bool opened = device.Open(problem);
    Log::Warning(
        problem.empty()
            ? fmt::format("{}: the sound device went away; playing on {}", frontEnd, device.DriverName())
            : fmt::format("{}: the sound device went away ({}): playing without sound", frontEnd, problem));
    if (opened) output.AddSink(device);
}

}  // namespace platform
