/*
 * Takes in WebXR data through exported C functions and keeps it in the one WebXrState that Get
 * returns. On the way in, ints become bools, the view count is clamped and poses change axes.
 * Nothing is queued: a new call overwrites the values of the one before.
 */
#include "platform/web/web_xr.h"

#include <emscripten/emscripten.h>

#include <cmath>

namespace platform {
namespace {

// Mirroring z negates the position's z and the quaternion's x and y: turns about x and y change
// sense, a turn about z does not. Position (1, 2, -3) becomes (1, 2, 3). The quaternion is built
// with w first.
ViewPose FromWebXr(float px, float py, float pz, float qx, float qy, float qz, float qw) {
    return {Vector3(px, py, -pz), glm::normalize(Quaternion(qw, -qx, -qy, qz))};
}

}  // namespace

WebXrState& WebXrState::Get() {
    static WebXrState state;
    return state;
}

}  // namespace platform

using platform::WebXrState;

extern "C" {

// The session started (1) or ended (0), and whether it is visible.
EMSCRIPTEN_KEEPALIVE void es_web_xr_session(int active, int visible) {
    WebXrState& state = WebXrState::Get();
    state.active = active != 0;
    state.visible = visible != 0;
    if (!state.active) {
        // Cleared so that no view, hand or held select outlives the session.
        state.viewCount = 0;
        state.hands = {};
        state.gazeSelectHeld = false;
        state.gazeSelectPressed = false;
    }
}

EMSCRIPTEN_KEEPALIVE void es_web_xr_layer(unsigned framebuffer, int width, int height, int views) {
    WebXrState& state = WebXrState::Get();
    state.framebuffer = framebuffer;
    state.layerWidth = width;
    state.layerHeight = height;
    // There is room for two views: 3 becomes 2, and -1 becomes 0.
    state.viewCount = views < 0 ? 0 : views > 2 ? 2 : views;
}

EMSCRIPTEN_KEEPALIVE void es_web_xr_head(int tracked, float px, float py, float pz, float qx, float qy, float qz,
                                         float qw) {
    WebXrState& state = WebXrState::Get();
    state.headTracked = tracked != 0;
    // While tracking is lost, the last tracked pose stays.
    if (state.headTracked) state.head = platform::FromWebXr(px, py, pz, qx, qy, qz, qw);
}

// A view's pose, its frustum as the tangents of its four half angles (from
// its projection matrix), and its viewport.
EMSCRIPTEN_KEEPALIVE void es_web_xr_view(int index, float px, float py, float pz, float qx, float qy, float qz,
                                         float qw, float tanLeft, float tanRight, float tanUp, float tanDown, int x,
                                         int y, int width, int height) {
    if (index < 0 || index > 1) return;
    WebXrState::View& view = WebXrState::Get().views[static_cast<std::size_t>(index)];
    view.pose = platform::FromWebXr(px, py, pz, qx, qy, qz, qw);
    // Tangents become angles in radians: 1 gives about 0.785, which is 45 degrees.
    view.fov = {std::atan(tanLeft), std::atan(tanRight), std::atan(tanUp), std::atan(tanDown)};
    view.x = x;
    view.y = y;
    view.width = width;
    view.height = height;
}

// An input source with a hand (0 right, 1 left): its grip, select and stick.
EMSCRIPTEN_KEEPALIVE void es_web_xr_hand(int index, int present, int gripTracked, float px, float py, float pz,
                                         float qx, float qy, float qz, float qw, int selectHeld, int hasStick,
                                         float stickX, float stickY, int hasPulse) {
    if (index < 0 || index > 1) return;
    WebXrState::Hand& hand = WebXrState::Get().hands[static_cast<std::size_t>(index)];
    hand.present = present != 0;
    hand.gripTracked = gripTracked != 0;
    // As with the head, an untracked grip keeps its last pose.
    if (hand.gripTracked) hand.grip = platform::FromWebXr(px, py, pz, qx, qy, qz, qw);
    hand.selectHeld = selectHeld != 0;
    hand.hasStick = hasStick != 0;
    hand.stickX = stickX;
    hand.stickY = stickY;
    hand.hasPulse = hasPulse != 0;
}

EMSCRIPTEN_KEEPALIVE void es_web_xr_gaze_select(int held, int pressed) {
    WebXrState& state = WebXrState::Get();
    state.gazeSelectHeld = held != 0;
    // Replaced at each call, so a press lasts until the next one.
    state.gazeSelectPressed = pressed != 0;
}
}
