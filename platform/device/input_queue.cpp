/*
 * Each frame swaps the two entry buffers, then works through what was pushed before it.
 */
#include "platform/device/input_queue.h"

#include "platform/device/keyboard.h"

namespace platform {

InputQueue::InputQueue() {
    m_Pending.reserve(64);
    m_Current.reserve(64);
}

void InputQueue::RunFrame(Scene& scene) {
    // Cleared first, so the swap leaves m_Pending empty; what the handler pushes goes there and
    // not into the vector being walked.
    m_Current.clear();
    m_Current.swap(m_Pending);
    Keyboard::BeginFrame();
    for (const Entry& entry : m_Current) {
        switch (entry.kind) {
            case Kind::Key:
                Keyboard::Press(entry.value);
                // Skips the handler call below the switch.
                continue;
            case Kind::TouchpadDown:
                m_Held = true;
                break;
            case Kind::TouchpadUp:
                m_Held = false;
                break;
            case Kind::Swipe:
                break;
        }
        if (m_Handler) m_Handler(scene, entry);
    }
}

}  // namespace platform
