// Makes a gaze button heard: a soft tick when the gaze comes onto it and a
// click when it is pressed, from a source of its own at the button. The
// button's own class does not change: this listens to the gaze target of the
// same object. A condition (set in the scene) keeps a button that does
// nothing, such as a locked floor, silent.
#pragma once

#include <functional>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace platform {
class AudioMixerGroup;
class AudioSource;
class GazeTarget;
}  // namespace platform

class GazeSounds : public platform::Component {
public:
    static constexpr float c_Volume = 0.6f;

    GazeSounds() { SetReceivesUpdate(false); }

    // Either clip may be null: a button that sounds its press itself gets
    // only the hover. Adds the source, through `group`.
    void Set(platform::AudioClipPtr hover, platform::AudioClipPtr press, platform::AudioMixerGroup* group);
    void SetCondition(std::function<bool()> heard) { m_Heard = std::move(heard); }
    platform::AudioSource* Source() const { return m_Source; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnOver();
    void OnDown();
    void Play(const platform::AudioClipPtr& clip);

    platform::AudioClipPtr m_Hover;
    platform::AudioClipPtr m_Press;
    platform::AudioSource* m_Source = nullptr;
    platform::GazeTarget* m_Target = nullptr;
    std::function<bool()> m_Heard;
};
