// The immersive session as the page hands it in, frame by frame: the viewer
// pose (the tracked head), each view's pose, field of view and place in the
// session's WebGL layer, and the input sources (their pointing poses as the
// remotes, select as the touchpad, a thumbstick or touchpad as swipes). A
// session with no source in a hand is a phone in a viewer.
//
// The page reads the XR frame (page.js) and sets this through the es_web_xr_*
// calls before it asks the game for the frame. Poses arrive in the play
// space (local-floor moved to the head's place and heading on the first
// frame, as a headset's is) in WebXR's axes (right-handed, -z forward) and
// are kept in the engine's (left-handed, +z forward): the mirror z -> -z, as
// for OpenXR.
#pragma once

#include <array>

#include "platform/render/view.h"

namespace platform {

struct WebXrState {
    struct View {
        ViewPose pose;
        ViewFov fov;
        int x = 0, y = 0, width = 0, height = 0;  // in the layer's framebuffer
    };
    struct Hand {
        bool present = false;
        bool gripTracked = false;
        ViewPose grip;
        bool selectHeld = false;
        bool hasStick = false;
        float stickX = 0, stickY = 0;  // +y up
        bool hasPulse = false;
    };
    enum HandIndex { c_Right = 0, c_Left = 1 };

    bool active = false;   // a session is running
    bool visible = true;   // its visibility state is "visible"
    bool headTracked = false;
    ViewPose head;
    int viewCount = 0;
    std::array<View, 2> views;
    // The layer's framebuffer (its GL name; 0 draws to the canvas) and size.
    unsigned framebuffer = 0;
    int layerWidth = 0, layerHeight = 0;
    std::array<Hand, 2> hands;
    // A select of a source with no hand (a phone's screen, a gaze): held
    // now, and begun since the last frame (a tap may be over by now).
    bool gazeSelectHeld = false;
    bool gazeSelectPressed = false;

    bool AnyHand() const { return hands[0].present || hands[1].present; }

    static WebXrState& Get();
};

}  // namespace platform
