// Waits until an animator layer leaves the state it was in when the wait was
// made, or until that state has played through once (normalised time 1).
#pragma once

#include <cstdint>

#include "platform/core/routine.h"

namespace platform {
class Animator;
}

class WaitForAnimation : public platform::CustomWait {
public:
    WaitForAnimation(platform::Animator& animator, int layerNo);

    bool keepWaiting() override;

private:
    platform::Animator* m_animator;
    std::uint32_t m_lastStateHash;
    int m_layerNo;
};
