// One eye's images: a colour swapchain (sRGB where the runtime has it) and a
// depth swapchain of the same size, their GL textures wrapped as render
// targets the renderer draws into.
//
// Each frame: Acquire (both images, waited for) gives the target to draw,
// Release hands them back to the runtime; the projection view names the
// colour image, the depth info the depth image.
//
// Decisions:
// - One render target per colour image, made at creation, so a frame makes
//   no GL object and allocates nothing; a depth image that comes with another
//   index than before is attached again.
// - Where the runtime offers no depth format, the eye draws with a depth
//   texture of its own and no depth is submitted.
// - The renderer writes sRGB-encoded colour itself, so the framebuffer's own
//   sRGB conversion stays off and an sRGB image stores the values as they
//   come; the compositor then reads them as the sRGB they are.
#pragma once

#include <openxr/openxr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/external_target.h"

namespace platform {

class EyeSwapchain {
public:
    EyeSwapchain() = default;
    ~EyeSwapchain();
    EyeSwapchain(const EyeSwapchain&) = delete;
    EyeSwapchain& operator=(const EyeSwapchain&) = delete;

    // With the session's context current. `depthFormat` 0: a depth texture
    // of the eye's own.
    bool Create(XrSession session, int width, int height, std::int64_t colorFormat, std::int64_t depthFormat,
                std::string& error);
    // Destroys the swapchains and the targets; the context must be current.
    void Destroy();

    // Both images acquired and waited for; null with the failure logged.
    RenderTarget* Acquire();
    // Releases what Acquire took.
    void Release();

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    XrSwapchainSubImage ColorImage() const;
    // Only when HasDepthSwapchain.
    XrSwapchainSubImage DepthImage() const;
    bool HasDepthSwapchain() const { return m_Depth != XR_NULL_HANDLE; }

private:
    bool CreateSwapchain(XrSession session, std::int64_t format, XrSwapchainUsageFlags usage,
                         XrSwapchain& swapchain, std::vector<unsigned>& textures, std::string& error);

    XrSwapchain m_Color = XR_NULL_HANDLE;
    XrSwapchain m_Depth = XR_NULL_HANDLE;
    std::vector<unsigned> m_ColorTextures;
    std::vector<unsigned> m_DepthTextures;
    unsigned m_OwnDepth = 0;
    // By colour image; the depth texture each one has attached.
    std::vector<std::unique_ptr<ExternalTarget>> m_Targets;
    std::vector<unsigned> m_AttachedDepth;
    int m_Width = 0;
    int m_Height = 0;
    bool m_ColorAcquired = false;
    bool m_DepthAcquired = false;
};

}  // namespace platform
