// Swapchains: a ring of OpenGL textures the application renders into and
// hands back image by image.
//
// Images are acquired in ring order, each waited for and then released in the
// order acquired; a call out of that order is XR_ERROR_CALL_ORDER_INVALID.
// The last released image is what a layer shows. A static swapchain has one
// image that is acquired once.
#pragma once

#include <openxr/openxr.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "handle_table.h"

namespace xr_runtime {

class Session;

class Swapchain : public Object {
public:
    static constexpr ObjectType kType = ObjectType::Swapchain;
    Swapchain() : Object(kType) {}

    // The formats offered, colour first in order of preference.
    static const std::vector<int64_t>& Formats();
    static bool IsDepthFormat(int64_t format);

    // Checks the create info (formats, usage, sizes); XR_SUCCESS or the error.
    static XrResult Check(const XrSwapchainCreateInfo& info, uint32_t maxWidth, uint32_t maxHeight);
    // Makes the textures in the current context.
    void CreateTextures(const XrSwapchainCreateInfo& createInfo);
    // Deletes them; the context must be current.
    void DeleteTextures();

    XrResult Acquire(uint32_t& index);
    XrResult Wait();
    XrResult Release();

    Session* session = nullptr;
    XrSwapchainCreateInfo info{};
    std::vector<uint32_t> textures;
    // The last image released, -1 before the first.
    int64_t lastReleased = -1;

private:
    struct Held {
        uint32_t index;
        bool waited;
    };
    std::deque<Held> m_Acquired;
    uint32_t m_Next = 0;
    bool m_StaticAcquired = false;
};

}  // namespace xr_runtime
