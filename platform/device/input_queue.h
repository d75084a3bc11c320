// The per-frame input queue.
//
// Whatever produces input (the scenario runner, the autoplayer, a desktop
// window) pushes touchpad presses, releases, swipes and key presses here at
// any time; they take effect in the next frame: the queue's Input-phase step
// moves everything pushed so far into the frame, presses the keys on the
// Keyboard and hands each touchpad entry, in push order, to the touchpad
// handler (the gaze package's GazeInput dispatch). Entries pushed while a
// frame runs belong to the frame after it.
//
// Buffers are reserved up front and swapped, so a frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class InputQueue : public FrameSystem {
public:
    enum class Kind : std::uint8_t { TouchpadDown, TouchpadUp, Swipe, Key };
    // Swipe directions carry the gaze package's numbering: none 0, up 1,
    // down 2, left 3, right 4.
    enum class Swipe : int { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

    struct Entry {
        Kind kind;
        int value;  // the swipe direction or the key index; 0 otherwise
    };

    using TouchpadHandler = void (*)(Scene& scene, const Entry& entry);

    InputQueue();

    void PushDown() { m_Pending.push_back({Kind::TouchpadDown, 0}); }
    void PushUp() { m_Pending.push_back({Kind::TouchpadUp, 0}); }
    void PushSwipe(Swipe direction) { m_Pending.push_back({Kind::Swipe, static_cast<int>(direction)}); }
    void PushKey(int keyIndex) { m_Pending.push_back({Kind::Key, keyIndex}); }

    void SetTouchpadHandler(TouchpadHandler handler) { m_Handler = handler; }

    // The entries of the current frame, in push order.
    const std::vector<Entry>& CurrentFrame() const { return m_Current; }
    // The entries pushed since, which the next frame will take (a recorder reads them).
    const std::vector<Entry>& Pending() const { return m_Pending; }
    // Whether the touchpad is held after the current frame's entries.
    bool IsTouchpadHeld() const { return m_Held; }

    FramePhase Phase() const override { return FramePhase::Input; }
    void RunFrame(Scene& scene) override;

private:
    std::vector<Entry> m_Pending;
    std::vector<Entry> m_Current;
    TouchpadHandler m_Handler = nullptr;
    bool m_Held = false;
};

}  // namespace platform
