// A small OpenXR application for the runtime's tests, going through Debian's
// loader as any application does: it points the loader at the runtime built
// here (XR_RUNTIME_JSON), gives the runtime a control file and a fresh output
// folder, and offers the steps most tests share.
#pragma once

#include <epoxy/egl.h>

#define XR_USE_GRAPHICS_API_OPENGL
#define XR_USE_PLATFORM_EGL
#define XR_USE_TIMESPEC
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "egl_test_context.h"
#include "xr_test_files.h"

namespace xr_runtime::test {

class XrTestClient {
public:
    // `script` is the control file's text; empty runs without one.
    explicit XrTestClient(const std::string& script = "");
    ~XrTestClient();
    XrTestClient(const XrTestClient&) = delete;
    XrTestClient& operator=(const XrTestClient&) = delete;

    // Both OpenGL extensions unless told otherwise.
    XrResult CreateInstance(std::vector<const char*> extensions = {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME,
                                                                   XR_MNDX_EGL_ENABLE_EXTENSION_NAME});
    XrInstance Instance() const { return m_Instance; }
    XrSystemId System() const { return m_System; }

    // An instance, its system and a session bound to a surfaceless EGL
    // context (made here, current from now on).
    void StartSession();
    XrSession Session() const { return m_Session; }
    // Every event waiting; returns the session states among them in order.
    std::vector<XrSessionState> Poll();
    // Polls, expects the session READY, and begins it.
    void Begin();
    // One frame without layers; returns its predicted display time.
    XrFrameState Frame();

    XrSpace ReferenceSpace(XrReferenceSpaceType type);
    XrPath Path(const char* path);
    template <class F>
    F Function(const char* name) {
        PFN_xrVoidFunction function = nullptr;
        xrGetInstanceProcAddr(m_Instance, name, &function);
        return reinterpret_cast<F>(function);
    }

    const std::filesystem::path& Out() const { return m_Out; }
    int profileChanges = 0;

private:
    ScratchFolder m_Folder;
    std::filesystem::path m_Out;
    std::unique_ptr<EglTestContext> m_Egl;
    XrInstance m_Instance = XR_NULL_HANDLE;
    XrSystemId m_System = XR_NULL_SYSTEM_ID;
    XrSession m_Session = XR_NULL_HANDLE;
    XrSessionState m_State = XR_SESSION_STATE_UNKNOWN;
};

}  // namespace xr_runtime::test
