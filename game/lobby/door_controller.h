// One elevator door: plays the door's opening sound when its opening
// animation says so. The door's animator sits on the same object and calls
// PlayOpenAudioEvent by name as the opening begins.
#pragma once

#include <string_view>

#include "platform/animation/animation_event_receiver.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

class DoorController : public platform::Component, public platform::AnimationEventReceiver {
public:
    DoorController() { SetReceivesUpdate(false); }

    // Scene value: the opening sound.
    void SetOpenDoorAudio(platform::AudioClipPtr clip) { m_OpenDoorAudio = std::move(clip); }
    const platform::AudioClipPtr& OpenDoorAudio() const { return m_OpenDoorAudio; }

    // Plays the opening sound on the first audio source of the door or below it.
    void PlayOpenAudioEvent();

    void OnAnimationEvent(std::string_view functionName) override;

private:
    platform::AudioClipPtr m_OpenDoorAudio;
};
