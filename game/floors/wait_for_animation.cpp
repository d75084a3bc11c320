/*
 * Remembers the layer's state hash at construction and compares it on each poll, so the wait must
 * be made once the awaited state is current.
 */
#include "game/floors/wait_for_animation.h"

#include "platform/animation/animator.h"

WaitForAnimation::WaitForAnimation(platform::Animator& animator, int layerNo)
    : m_animator(&animator),
      m_lastStateHash(animator.GetCurrentStateInfo(layerNo).fullPathHash),
      m_layerNo(layerNo) {}

bool WaitForAnimation::keepWaiting() {
    const platform::AnimatorStateInfo info = m_animator->GetCurrentStateInfo(m_layerNo);
    return info.fullPathHash == m_lastStateHash && info.normalizedTime < 1.0f;
}
