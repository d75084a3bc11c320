// A part found, heard: the result panel reveals each dropped part by lighting
// its picture slot, and each slot that lights plays a chime from the panel.
#pragma once

#include <array>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace platform {
class AudioMixerGroup;
class AudioSource;
}  // namespace platform

class ResulutUIController;

class ResultSounds : public platform::Component {
public:
    static constexpr std::size_t c_MaxSlots = 8;

    // Adds the panel's source, through `group`.
    void Set(const ResulutUIController& panel, platform::AudioClipPtr found,
             platform::AudioMixerGroup* group);

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    bool Lit(std::size_t slot) const;

    const ResulutUIController* m_Panel = nullptr;
    platform::AudioSource* m_Source = nullptr;
    platform::AudioClipPtr m_Found;
    std::array<bool, c_MaxSlots> m_Lit{};
};
