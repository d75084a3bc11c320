/*
 * Plays the door's opening sound when the animation event of that name arrives; other event names,
 * or a door without an audio source, do nothing.
 */
#include "game/lobby/door_controller.h"

#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"

void DoorController::PlayOpenAudioEvent() {
    auto* source = GetObject().GetComponentInChildren<platform::AudioSource>();
    if (!source) return;
    source->SetClip(m_OpenDoorAudio);
    source->Play();
}

void DoorController::OnAnimationEvent(std::string_view functionName) {
    if (functionName == "PlayOpenAudioEvent") PlayOpenAudioEvent();
}
