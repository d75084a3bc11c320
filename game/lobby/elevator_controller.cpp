/*
 * Carries out what the elevator is told: doors switch through one animator flag each, floor
 * buttons are enabled by progress, and a trip is played as three sounds with a floor count on the
 * monitor. StartMoveElevator is a routine whose waits are taken from the clip lengths, so its
 * caller can wait for the whole ride. Sounds go through PlayClip on one shared source and monitor
 * output goes through SetMonitorText, which keeps one of two texts visible.
 */
#include "game/lobby/elevator_controller.h"

#include <cstdlib>

#include "game/lobby/elevator_switch_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/ui/text.h"

namespace {

float Length(const platform::AudioClipPtr& clip) {
    return clip ? clip->Length() : 0.0f;
}

// The lobby counts as floor 0 on a trip.
int TripFloor(int level) {
    // Without this mapping a ride from the lobby to floor 3 would count |3 - 99| = 96 floors
    // instead of 3.
    return level == ElevatorController::c_LobyLevel ? 0 : level;
}

}  // namespace

void ElevatorController::SetReferences(References references) {
    m_ElevatorAnimatorList = std::move(references.elevatorAnimatorList);
    m_ElevatorSwitchList = std::move(references.elevatorSwitchList);
    m_MonitorScrollText = references.monitorScrollText;
    m_MonitorViewText = references.monitorViewText;
    m_StartElevatorAudio = std::move(references.startElevatorAudio);
    m_MovementElevatorAudio = std::move(references.movementElevatorAudio);
    m_EndElevatorAudio = std::move(references.endElevatorAudio);
}

void ElevatorController::OnCreate() {
    m_AudioSource = GetComponent<platform::AudioSource>();
}

void ElevatorController::OpenDoor(DoorType type) {
    SetDoor(type, true);
}

void ElevatorController::CloseDoor(DoorType type) {
    SetDoor(type, false);
}

void ElevatorController::SetDoor(DoorType type, bool open) {
    const auto index = static_cast<std::size_t>(type);
    m_ElevatorAnimatorList[index]->SetBool("Open", open);
    // The flag is stored before the event is raised, so an observer that asks IsDoorOpen gets the
    // new state.
    m_IsDoorOpen[index] = open;
    DoorCommanded.Raise(*this, type, open);
}

void ElevatorController::InitSwitchList(int progressLevel) {
    for (ElevatorSwitchController* elevatorSwitch : m_ElevatorSwitchList) {
        const int level = elevatorSwitch->Level();
        // With progress 3, buttons 1 to 3 and the lobby's 99 become usable; the lobby needs its
        // own test because 99 exceeds ordinary progress.
        elevatorSwitch->ChangeActive(level <= progressLevel || IsLoby(level));
    }
    SetMonitorText("Select the floor", true);
}

float ElevatorController::TripSeconds() const {
    // Clips of 2, 5 and 1.5 seconds give 1.95 + 4.95 + 1.5 = 8.4. A trip of zero floors ends at
    // once and does not take this time.
    return (Length(m_StartElevatorAudio) - c_SoundOverlapSeconds) +
           (Length(m_MovementElevatorAudio) - c_SoundOverlapSeconds) + Length(m_EndElevatorAudio);
}

platform::Routine ElevatorController::StartMoveElevator(int currentOriginalLevel, int targetOriginalLevel) {
    const int current = TripFloor(currentOriginalLevel);
    const int target = TripFloor(targetOriginalLevel);
    const int floors = std::abs(target - current);
    // Leaving here also keeps the division by floors below from dividing by zero.
    if (floors == 0) {
        SetMonitorLevelText(current);
        co_return;
    }
    SetMonitorLevelText(currentOriginalLevel);
    const bool up = current < target;

    PlayClip(m_StartElevatorAudio, false);
    co_await platform::WaitSeconds(Length(m_StartElevatorAudio) - c_SoundOverlapSeconds);

    PlayClip(m_MovementElevatorAudio, true);
    // The counter ticks evenly during one play of the running sound. Each tick
    // waits for its own point on the trip's clock rather than for a fixed step
    // after the last one, so frame rounding does not pile up over many floors
    // and every trip lasts the same number of frames.
    const double runStart = platform::Time::Now();
    // A running sound of 5.05 seconds over 5 floors gives one tick per second, the last one as the
    // overlap begins.
    const double step = (Length(m_MovementElevatorAudio) - c_SoundOverlapSeconds) / floors;
    for (int i = 0; i < floors; ++i) {
        co_await platform::WaitSeconds(runStart + step * (i + 1) - platform::Time::Now());
        // From floor 3 down to the lobby this shows 2, 1 and then 0, which the monitor writes as
        // LB.
        SetMonitorLevelText(up ? current + (i + 1) : current - (i + 1));
    }

    PlayClip(m_EndElevatorAudio, false);
    co_await platform::WaitSeconds(Length(m_EndElevatorAudio));
}

void ElevatorController::SetMonitorLevelText(int level) {
    SetMonitorText(level == 0 || IsLoby(level) ? std::string("LB") : std::to_string(level), false);
}

void ElevatorController::SetMonitorText(const std::string& text, bool isScroll) {
    platform::Text* shown = isScroll ? m_MonitorScrollText : m_MonitorViewText;
    platform::Text* hidden = isScroll ? m_MonitorViewText : m_MonitorScrollText;
    if (shown) {
        shown->SetText(text);
        shown->SetEnabled(true);
    }
    if (hidden) hidden->SetEnabled(false);
}

void ElevatorController::PlayClip(const platform::AudioClipPtr& clip, bool loop) {
    // Without a source the trip is silent but lasts as long, since the waits use the clips and not
    // the playback.
    if (!m_AudioSource) return;
    // Each sound of the trip replaces the one before on the one source.
    m_AudioSource->SetClip(clip);
    // Set on every play because the source keeps the flag: the end sound would otherwise repeat
    // like the running sound.
    m_AudioSource->SetLoop(loop);
    m_AudioSource->Play();
}
