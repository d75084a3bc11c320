// The sound of a door closing, from the door's own source: heard when its
// animator enters the closing state, however the door was told to close. Its
// opening is the door controller's (an event of the opening clip).
#pragma once

#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace platform {
class Animator;
class AudioSource;
}  // namespace platform

class DoorSounds : public platform::Component {
public:
    static constexpr const char* c_ClosingState = "Closing";

    void Set(platform::Animator& animator, platform::AudioSource& source, platform::AudioClipPtr close);

protected:
    void OnUpdate() override;

private:
    platform::Animator* m_Animator = nullptr;
    platform::AudioSource* m_Source = nullptr;
    platform::AudioClipPtr m_Close;
    std::uint32_t m_ClosingHash = 0;
    bool m_WasClosing = false;
};
