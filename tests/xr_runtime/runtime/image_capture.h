// Each eye's last submitted image, kept for the PNG files written at the
// session's end.
//
// xrEndFrame copies the submitted region of each eye into a texture of the
// runtime's (glCopyImageSubData, in the application's context, current then),
// so the application may go on rendering into its swapchain images; the end
// of the session reads the copies back and writes left.png and right.png.
// Where the context cannot copy images (before OpenGL 4.3 without
// ARB_copy_image) the runtime says so once and writes no images.
#pragma once

#include <openxr/openxr.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace xr_runtime {

class ImageCapture {
public:
    // Copies `rect` of layer `arrayIndex` of `texture` (a 2D or 2D array
    // texture of `internalFormat`) as eye `eye`'s image.
    void Copy(size_t eye, uint32_t texture, bool isArray, int64_t internalFormat, const XrRect2Di& rect,
              uint32_t arrayIndex);
    bool HasUnwritten() const;
    // Reads the eyes' images back and writes them into `folder`; the context
    // the copies were made in must be current. Problems are logged.
    void Write(const std::filesystem::path& folder);
    // Deletes the textures; the context must be current.
    void Release();

private:
    struct Eye {
        uint32_t texture = 0;
        int64_t format = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool unwritten = false;
    };
    std::array<Eye, 2> m_Eyes;
    std::optional<bool> m_CanCopy;
};

}  // namespace xr_runtime
