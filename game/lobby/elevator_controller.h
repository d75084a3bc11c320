// The elevator: its four doors, its floor monitor, its floor buttons and the
// sounds of a trip. A trip moves nothing in the scene; it is told by three
// sounds and by the monitor counting the floors.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/event.h"

namespace platform {
class Animator;
class AudioSource;
class Text;
}  // namespace platform

class ElevatorSwitchController;

class ElevatorController : public platform::Component {
public:
    enum class DoorType { Front = 0, Back = 1, Right = 2, Left = 3 };

    static constexpr int c_LobyLevel = 99;

    int LobyLevel() const { return c_LobyLevel; }
    bool IsLoby(int level) const { return level == c_LobyLevel; }
    void OpenDoor(DoorType type);
    void CloseDoor(DoorType type);
    void InitSwitchList(int progressLevel);
    platform::Routine StartMoveElevator(int currentOriginalLevel, int targetOriginalLevel);
    void SetMonitorLevelText(int level);
    void SetMonitorText(const std::string& text, bool isScroll);

    // Scene wiring.
    struct References {
        std::vector<platform::Animator*> elevatorAnimatorList;  // one per DoorType, in order
        std::vector<ElevatorSwitchController*> elevatorSwitchList;
        platform::Text* monitorScrollText = nullptr;
        platform::Text* monitorViewText = nullptr;
        platform::AudioClipPtr startElevatorAudio;
        platform::AudioClipPtr movementElevatorAudio;
        platform::AudioClipPtr endElevatorAudio;
    };
    void SetReferences(References references);

    // For observers: whether each door was last told to open, and a signal
    // each time a door is told to open (true) or close (false).
    bool IsDoorOpen(DoorType type) const { return m_IsDoorOpen[static_cast<std::size_t>(type)]; }
    static inline platform::Event<ElevatorController&, DoorType, bool> DoorCommanded;

    // The trip's length: (start - 0.05) + (running - 0.05) + end seconds,
    // whatever the number of floors.
    float TripSeconds() const;
    static constexpr float c_SoundOverlapSeconds = 0.05f;

protected:
    void OnCreate() override;

private:
    std::vector<platform::Animator*> m_ElevatorAnimatorList;
    std::vector<ElevatorSwitchController*> m_ElevatorSwitchList;
    platform::Text* m_MonitorScrollText = nullptr;
    platform::Text* m_MonitorViewText = nullptr;
    platform::AudioClipPtr m_StartElevatorAudio;
    platform::AudioClipPtr m_MovementElevatorAudio;
    platform::AudioClipPtr m_EndElevatorAudio;
    platform::AudioSource* m_AudioSource = nullptr;
    std::array<bool, 4> m_IsDoorOpen{};

    void SetDoor(DoorType type, bool open);
    void PlayClip(const platform::AudioClipPtr& clip, bool loop);
};
