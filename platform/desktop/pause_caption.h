// The pause's caption: "PAUSED" across the middle of the dimmed view and,
// smaller below it, how to go on, in the player's language. The renderer
// draws it (RenderSystem::DrawCaption) over the last view of the game.
//
// How to go on depends on what paused play: the pause key (P, or Start on a
// gamepad) takes the same key again, and at the desktop a click into the
// window too; a window that lost the focus goes on when it has it back, so a
// click into it is all it takes; a headset taken off goes on when it is put
// on again.
#pragma once

#include "platform/render/screen_caption.h"

namespace platform {

class PauseCaption {
public:
    enum class GoOn { Key, KeyOrStart, Click, Headset, KeyOrClick, KeyStartOrClick };

    PauseCaption();

    // The caption for that way of going on; its texts are made anew only
    // when the way or the language changes.
    const ScreenCaption& For(GoOn goOn, bool japanese);

private:
    ScreenCaption m_Caption;
    GoOn m_GoOn = GoOn::Key;
    bool m_Japanese = false;
    bool m_Written = false;
};

}  // namespace platform
