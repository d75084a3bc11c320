// Swapchains: formats, the acquire-wait-release order, layers checked at the
// end of a frame, what is recorded of them, and each eye's last image.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "xr_test_client.h"
#include "xr_test_structs.h"

namespace xr_runtime::test {
namespace {

// Describes the plainest image: one sample, one face, one layer, one mip level, usable as colour
// target and texture. Callers change one field of the result to provoke one particular refusal.
XrSwapchainCreateInfo SwapchainInfo(int64_t format, uint32_t width, uint32_t height) {
    auto info = Typed<XrSwapchainCreateInfo>(XR_TYPE_SWAPCHAIN_CREATE_INFO);
    info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
    info.format = format;
    info.sampleCount = 1;
    info.width = width;
    info.height = height;
    info.faceCount = 1;
    info.arraySize = 1;
    info.mipCount = 1;
    return info;
}

// Asks twice: capacity 0 yields only the count, then an array of that size is filled. The textures
// come back in index order, so an acquired index picks its texture directly. They belong to the
// swapchain and must not be deleted here.
std::vector<uint32_t> Images(XrSwapchain swapchain) {
    uint32_t count = 0;
    EXPECT_EQ(xrEnumerateSwapchainImages(swapchain, 0, &count, nullptr), XR_SUCCESS);
    // Every element needs its type set before the second call, because the runtime checks it to
    // know which structure it is filling.
    std::vector images(count, Typed<XrSwapchainImageOpenGLKHR>(XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR));
    EXPECT_EQ(xrEnumerateSwapchainImages(swapchain, count, &count,
                                         reinterpret_cast<XrSwapchainImageBaseHeader*>(images.data())),
              XR_SUCCESS);
    std::vector<uint32_t> textures;
    for (const auto& image : images)
        textures.push_back(image.image);
    return textures;
}

// Fills the texture with `outside`, then the rectangle's lower half with
// `bottom` and its upper half with `top` (OpenGL's y goes up).
void Paint(uint32_t texture, const XrRect2Di& rect, std::array<float, 3> outside, std::array<float, 3> bottom,
           std::array<float, 3> top) {
    // Clears under a scissor box colour the texture without any shader or geometry. A failed
    // ASSERT here leaves only this function, not the calling test.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum{GL_FRAMEBUFFER_COMPLETE});
    glClearColor(outside[0], outside[1], outside[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // For the rectangle {8,4},{32,24} half is 12: rows 4 to 15 get `bottom`, rows 16 to 27 get
    // `top`. Subtracting half from the height gives an odd row to the upper part.
    const int half = rect.extent.height / 2;
    glScissor(rect.offset.x, rect.offset.y, rect.extent.width, half);
    glClearColor(bottom[0], bottom[1], bottom[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(rect.offset.x, rect.offset.y + half, rect.extent.width, rect.extent.height - half);
    glClearColor(top[0], top[1], top[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // Waits until the clears are done, so the image is complete before the caller releases it.
    glFinish();
}

// One session carries all the checks, and later steps depend on earlier ones: the images left
// released, the empty frame already recorded, and the bindings set before the eyes' swapchains are
// made.
TEST(XrRuntimeSwapchainTest, ImagesGoRoundInOrderAndEachEyesLastImageIsWritten) {
    XrTestClient client;
    client.StartSession();
    const XrSession session = client.Session();
    std::vector<int64_t> formats(4);
    uint32_t count = 0;
    ASSERT_EQ(xrEnumerateSwapchainFormats(session, 4, &count, formats.data()), XR_SUCCESS);
    EXPECT_EQ(formats,
              (std::vector<int64_t>{GL_SRGB8_ALPHA8, GL_RGBA8, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT24}));

    XrSwapchain unused = XR_NULL_HANDLE;
    XrSwapchainCreateInfo bad = SwapchainInfo(GL_RGB565, 64, 48);
    EXPECT_EQ(xrCreateSwapchain(session, &bad, &unused), XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED);
    bad = SwapchainInfo(GL_SRGB8_ALPHA8, 64, 48);
    // A colour format with depth usage contradicts itself, and is refused separately from an
    // unknown format or a zero height.
    bad.usageFlags |= XR_SWAPCHAIN_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    EXPECT_EQ(xrCreateSwapchain(session, &bad, &unused), XR_ERROR_FEATURE_UNSUPPORTED);
    bad = SwapchainInfo(GL_SRGB8_ALPHA8, 64, 0);
    EXPECT_EQ(xrCreateSwapchain(session, &bad, &unused), XR_ERROR_VALIDATION_FAILURE);
    // This swapchain is valid but no image of it is ever acquired, which a refused layer below
    // relies on.
    XrSwapchainCreateInfo depthInfo = SwapchainInfo(GL_DEPTH_COMPONENT24, 64, 48);
    depthInfo.usageFlags = XR_SWAPCHAIN_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    XrSwapchain depth = XR_NULL_HANDLE;
    EXPECT_EQ(xrCreateSwapchain(session, &depthInfo, &depth), XR_SUCCESS);

    // The application's bindings and pack settings stay as it left them.
    GLuint mine = 0;
    // Both values differ from OpenGL's defaults (texture 0, alignment 4), so a runtime that resets
    // state instead of restoring it is noticed.
    glGenTextures(1, &mine);
    glBindTexture(GL_TEXTURE_2D, mine);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    std::array<XrSwapchain, 2> eyes{};
    for (XrSwapchain& eye : eyes) {
        const XrSwapchainCreateInfo info = SwapchainInfo(GL_SRGB8_ALPHA8, 64, 48);
        ASSERT_EQ(xrCreateSwapchain(session, &info, &eye), XR_SUCCESS);
    }
    const std::vector<uint32_t> left = Images(eyes[0]);
    ASSERT_EQ(left.size(), 3u);

    const auto wait = Typed<XrSwapchainImageWaitInfo>(XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO);
    uint32_t index = 0;
    EXPECT_EQ(xrWaitSwapchainImage(eyes[0], &wait), XR_ERROR_CALL_ORDER_INVALID);
    EXPECT_EQ(xrReleaseSwapchainImage(eyes[0], nullptr), XR_ERROR_CALL_ORDER_INVALID);
    std::vector<uint32_t> order;
    // Acquiring does not need the previous image released: all three can be held at once, and only
    // the fourth acquire is refused.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(xrAcquireSwapchainImage(eyes[0], nullptr, &index), XR_SUCCESS);
        order.push_back(index);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(xrAcquireSwapchainImage(eyes[0], nullptr, &index), XR_ERROR_CALL_ORDER_INVALID);
    // Images are acquired but none has been waited for, so release is still out of order.
    EXPECT_EQ(xrReleaseSwapchainImage(eyes[0], nullptr), XR_ERROR_CALL_ORDER_INVALID);
    // Gives back all three, one wait before each release; otherwise the left eye could not acquire
    // again for the frame below.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(xrWaitSwapchainImage(eyes[0], &wait), XR_SUCCESS);
        ASSERT_EQ(xrReleaseSwapchainImage(eyes[0], nullptr), XR_SUCCESS);
    }

    // This empty frame becomes the first line of frames.jsonl, so the frame with a layer is
    // frames[1].
    client.Begin();
    client.Frame();
    client.Poll();
    const XrSpace local = client.ReferenceSpace(XR_REFERENCE_SPACE_TYPE_LOCAL);
    const XrRect2Di rect{{8, 4}, {32, 24}};
    std::array<XrCompositionLayerProjectionView, 2> views{};
    // Channels are only 0 or 1, which sRGB encoding leaves unchanged, so the PNG's bytes can be
    // compared exactly.
    const std::array<std::array<float, 3>, 2> colours{{{1, 0, 0}, {0, 0, 1}}};
    auto state = Typed<XrFrameState>(XR_TYPE_FRAME_STATE);
    ASSERT_EQ(xrWaitFrame(session, nullptr, &state), XR_SUCCESS);
    ASSERT_EQ(xrBeginFrame(session, nullptr), XR_SUCCESS);
    for (size_t eye = 0; eye < 2; ++eye) {
        ASSERT_EQ(xrAcquireSwapchainImage(eyes[eye], nullptr, &index), XR_SUCCESS);
        ASSERT_EQ(xrWaitSwapchainImage(eyes[eye], &wait), XR_SUCCESS);
        // Green surrounds the rectangle and must not turn up in the written eye images.
        Paint(Images(eyes[eye])[index], rect, {0, 1, 0}, colours[eye], {1, 1, 1});
        ASSERT_EQ(xrReleaseSwapchainImage(eyes[eye], nullptr), XR_SUCCESS);
        views[eye] = Typed<XrCompositionLayerProjectionView>(XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW);
        // A zeroed pose has an all-zero quaternion, which is not a rotation; w = 1 makes it the
        // identity.
        views[eye].pose.orientation.w = 1.0f;
        views[eye].pose.position.x = eye == 0 ? -0.032f : 0.032f;
        views[eye].fov = {-0.9f, 0.75f, 0.85f, -0.9f};
        views[eye].subImage = {eyes[eye], rect, 0};
    }
    // Bound again so that the later check covers the xrEndFrame calls; the pack alignment, set
    // once, covers every call since.
    glBindTexture(GL_TEXTURE_2D, mine);
    auto layer = Typed<XrCompositionLayerProjection>(XR_TYPE_COMPOSITION_LAYER_PROJECTION);
    layer.space = local;
    layer.viewCount = 2;
    layer.views = views.data();
    const auto* header = reinterpret_cast<const XrCompositionLayerBaseHeader*>(&layer);
    auto end = Typed<XrFrameEndInfo>(XR_TYPE_FRAME_END_INFO);
    end.displayTime = state.predictedDisplayTime;
    end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    end.layerCount = 1;
    // The frame info points to the header, that to the layer, and that to the views. Changing
    // `views` or `layer` in place therefore changes what the next xrEndFrame sees.
    end.layers = &header;

    // Layers the runtime refuses, each for its own reason.
    const auto refused = [&](auto change, XrResult expected, const char* why) {
        const auto saved = views;
        const auto savedLayer = layer;
        change();
        EXPECT_EQ(xrEndFrame(session, &end), expected) << why;
        views = saved;
        layer = savedLayer;
    };
    // The rectangle starts at x = 8, so a width of 60 ends at 68, past the image's 64.
    refused([&] { views[1].subImage.imageRect.extent.width = 60; }, XR_ERROR_SWAPCHAIN_RECT_INVALID,
            "rect outside");
    refused([&] { layer.viewCount = 1; }, XR_ERROR_VALIDATION_FAILURE, "one view of two");
    refused([&] { views[0].pose.orientation.w = 0.5f; }, XR_ERROR_POSE_INVALID, "not a unit quaternion");
    refused([&] { views[0].subImage.swapchain = depth; }, XR_ERROR_LAYER_INVALID, "nothing released");
    refused([&] { views[0].subImage.imageArrayIndex = 1; }, XR_ERROR_VALIDATION_FAILURE, "array index");
    refused([&] { layer.space = XR_NULL_HANDLE; }, XR_ERROR_HANDLE_INVALID, "no space");
    // The same layer, unchanged, is accepted, which shows that each refusal came from its one
    // change.
    ASSERT_EQ(xrEndFrame(session, &end), XR_SUCCESS);

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), mine);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);

    const std::vector<nlohmann::json> frames = ReadJsonLines(client.Out() / "frames.jsonl");
    // Two lines, the empty frame and this one: the six refused calls recorded nothing.
    ASSERT_EQ(frames.size(), 2u);
    const nlohmann::json& recorded = frames[1]["layers"][0];
    EXPECT_EQ(recorded["type"], "projection");
    EXPECT_EQ(recorded["space"], "LOCAL");
    ASSERT_EQ(recorded["views"].size(), 2u);
    EXPECT_EQ(recorded["views"][1]["rect"], nlohmann::json::parse("[8,4,32,24]"));
    EXPECT_EQ(recorded["views"][1]["swapchain"], reinterpret_cast<uint64_t>(eyes[1]));
    // `index` was last written by the right eye's acquire. It matches the left view too because
    // the left eye has gone round its three images and is back at the first, where the right eye
    // starts.
    EXPECT_EQ(recorded["views"][0]["image"], index);
    // The view lies at y = 0 in LOCAL, so 1.6 is the height of LOCAL's origin above the stage's.
    EXPECT_NEAR(recorded["views"][0]["stage_pose"]["position"][1].get<double>(), 1.6, 1e-6);
    // The test never calls xrLocateViews, so the count stays 0.
    EXPECT_EQ(frames[1]["views_located"], 0);

    // Ending the session writes the eyes: only the rectangle, top half up.
    ASSERT_EQ(xrRequestExitSession(session), XR_SUCCESS);
    client.Frame();
    client.Poll();
    ASSERT_EQ(xrEndSession(session), XR_SUCCESS);
    const std::array<uint32_t, 2> expected{0xff0000, 0x0000ff};
    for (size_t eye = 0; eye < 2; ++eye) {
        const Image image = LoadPng(client.Out() / (eye == 0 ? "left.png" : "right.png"));
        // LoadPng returns a 0 by 0 image for an unreadable file, so these asserts also keep Pixel
        // from indexing an empty buffer.
        ASSERT_EQ(image.width, 32);
        ASSERT_EQ(image.height, 24);
        // The PNG's first row is the rectangle's top, hence white, and its last pixel (31,23) lies
        // in the eye's own colour. Exactly two colours means no green got in.
        EXPECT_EQ(image.Pixel(0, 0), 0xffffffu);
        EXPECT_EQ(image.Pixel(31, 23), expected[eye]);
        EXPECT_EQ(image.DistinctColours(), 2u);
    }
}

}  // namespace
}  // namespace xr_runtime::test
