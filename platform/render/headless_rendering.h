// The runner's rendering without a window: an off-screen context (EGL
// surfaceless) and the render system on it. Where no GL can be had, the game
// runs on without drawing: one warning, and captures log errors instead of
// writing files.
//
// Make it before the engine and add System() to the engine, so that the
// context outlives every scene and its render textures.
#pragma once

#include <memory>
#include <string>

#include "platform/render/render_system.h"

namespace platform {

class HeadlessContext;

class HeadlessRendering {
public:
    HeadlessRendering();
    ~HeadlessRendering();
    HeadlessRendering(const HeadlessRendering&) = delete;
    HeadlessRendering& operator=(const HeadlessRendering&) = delete;

    bool Available() const { return m_System.IsReady(); }
    // Why rendering is off; empty when it is on.
    const std::string& Problem() const { return m_Problem; }
    RenderSystem& System() { return m_System; }

private:
    std::unique_ptr<HeadlessContext> m_Context;
    RenderSystem m_System;
    std::string m_Problem;
};

}  // namespace platform
