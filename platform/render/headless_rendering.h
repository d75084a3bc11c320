// The runner's rendering without a window: an off-screen context (EGL
// surfaceless) and the render system on it. Where no GL can be had, the game
// runs on without drawing: one warning (an error when the GL found is older
// than 3.3, naming its version), and captures log errors instead of writing
// files.
//
// Make it before the engine (so the context outlives every scene and its
// render textures), Start() it once the log is listened to, and add System()
// to the engine.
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

    // Creates the context and readies the renderer; true when it can draw.
    bool Start();

    bool Available() const { return m_System.IsReady(); }
    // Why rendering is off; empty when it is on.
    const std::string& Problem() const { return m_Problem; }
    RenderSystem& System() { return m_System; }

    // A startup check: empty when rendering is off or a font is installed,
    // else the error naming the font packages to install.
    std::string CheckFonts() const;

private:
    std::unique_ptr<HeadlessContext> m_Context;
    RenderSystem m_System;
    std::string m_Problem;
};

}  // namespace platform
