// The playback state of one clip in a ClipAnimation: time, speed, layer,
// wrap mode and blend weight. ClipAnimation owns and advances it; callers use
// the accessors to set up a clip before playing it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/animation/animation_clip.h"

namespace platform {

// Once: the clip stops when its time reaches the end (or 0 when playing
// backwards) and its time returns to 0. Loop: it wraps and plays on.
// ClampForever: it holds its last frame and counts as playing until stopped.
enum class WrapMode { Once, Loop, ClampForever };

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const AnimationClip> clip, WrapMode wrap)
        : m_Clip(std::move(clip)), m_WrapMode(wrap) {}

    const std::string& Name() const { return m_Clip->Name(); }
    const AnimationClip& Clip() const { return *m_Clip; }
    float Length() const { return m_Clip->Length(); }

    float Time() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float NormalizedTime() const { return m_Time / m_Clip->Length(); }
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    WrapMode GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(WrapMode mode) { m_WrapMode = mode; }

    bool IsPlaying() const { return m_Playing; }
    float Weight() const { return m_Weight; }

private:
    friend class ClipAnimation;

    std::shared_ptr<const AnimationClip> m_Clip;
    WrapMode m_WrapMode;
    float m_Time = 0;
    float m_Speed = 1;
    int m_Layer = 0;
    bool m_Playing = false;
    // Blend weight and its fade: it moves towards m_TargetWeight at m_FadeRate per second.
    float m_Weight = 0;
    float m_TargetWeight = 0;
    float m_FadeRate = 0;
    std::size_t m_CurveCursor = 0;  // the clip curve's segment sampled last
};

}  // namespace platform
