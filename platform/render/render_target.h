// Where a render pass draws: a framebuffer of the current GL context with a
// size. Three kinds: the screen (framebuffer 0, sized by the front end),
// RenderTexture (an off-screen framebuffer object the renderer owns) and
// ExternalTarget (textures someone else owns, such as a headset swapchain's).
//
// The active render target is where pixel read-back reads from; none active
// means the screen.
#pragma once

namespace platform {

class RenderTarget {
public:
    RenderTarget() = default;
    virtual ~RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // The GL framebuffer name (0 for the screen).
    virtual unsigned Framebuffer() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Whether a pass can draw into it now.
    virtual bool IsReady() const = 0;

    static RenderTarget* Active();
    static void SetActive(RenderTarget* target);
};

}  // namespace platform
