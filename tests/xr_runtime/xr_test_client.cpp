/*
 * Drives the OpenXR calls in the order the API demands: environment, instance, system, EGL
 * context, graphics requirements, session. Poll keeps the latest session state in m_State, which
 * Begin checks before starting the session; Frame then runs a whole wait, begin and end cycle.
 * Failures are reported through gtest, and a failed ASSERT ends only the helper it stands in, so
 * the calling test carries on.
 */
#include "xr_test_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

namespace xr_runtime::test {

// The variables belong to the process and must be set before xrCreateInstance, when the loader
// looks for its runtime. m_Out builds on m_Folder, which is declared before it and so exists
// already.
XrTestClient::XrTestClient(const std::string& script) : m_Out(m_Folder.Path() / "out") {
    ::setenv("XR_RUNTIME_JSON", ES_XR_RUNTIME_MANIFEST, 1);
    ::setenv("ES_XR_RUNTIME_OUT", m_Out.c_str(), 1);
    // Clears a script that the surrounding environment may have set.
    if (script.empty()) {
        ::unsetenv("ES_XR_RUNTIME_SCRIPT");
    } else {
        const std::filesystem::path file = m_Folder.Path() / "script.json";
        WriteText(file, script);
        ::setenv("ES_XR_RUNTIME_SCRIPT", file.c_str(), 1);
    }
}

XrTestClient::~XrTestClient() {
    // Destroying the instance also destroys its session and spaces. It comes before the EGL
    // context goes, because the session is bound to that context.
    if (m_Instance != XR_NULL_HANDLE) xrDestroyInstance(m_Instance);
    m_Egl.reset();
    ::unsetenv("ES_XR_RUNTIME_SCRIPT");
    ::unsetenv("ES_XR_RUNTIME_OUT");
}

XrResult XrTestClient::CreateInstance(std::vector<const char*> extensions) {
    XrInstanceCreateInfo info{};
    info.type = XR_TYPE_INSTANCE_CREATE_INFO;
    std::strcpy(info.applicationInfo.applicationName, "es-xr-runtime-tests");
    info.applicationInfo.apiVersion = XR_CURRENT_API_VERSION;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.enabledExtensionNames = extensions.data();
    // Returns the first failure, so a test can expect a refused instance; m_System then keeps its
    // null value.
    const XrResult result = xrCreateInstance(&info, &m_Instance);
    if (result != XR_SUCCESS) return result;
    XrSystemGetInfo system{};
    system.type = XR_TYPE_SYSTEM_GET_INFO;
    system.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    return xrGetSystem(m_Instance, &system, &m_System);
}

void XrTestClient::StartSession() {
    ASSERT_EQ(CreateInstance(), XR_SUCCESS);
    m_Egl = std::make_unique<EglTestContext>();
    ASSERT_TRUE(m_Egl->IsValid()) << "no surfaceless EGL context";
    XrGraphicsRequirementsOpenGLKHR requirements{};
    requirements.type = XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR;
    // OpenXR refuses xrCreateSession until the requirements have been asked for. As an extension
    // function, this one is looked up by name through the instance.
    ASSERT_EQ(Function<PFN_xrGetOpenGLGraphicsRequirementsKHR>("xrGetOpenGLGraphicsRequirementsKHR")(
                  m_Instance, m_System, &requirements),
              XR_SUCCESS);
    XrGraphicsBindingEGLMNDX binding{};
    binding.type = XR_TYPE_GRAPHICS_BINDING_EGL_MNDX;
    binding.getProcAddress = eglGetProcAddress;
    binding.display = m_Egl->Display();
    binding.config = m_Egl->Config();
    binding.context = m_Egl->Context();
    XrSessionCreateInfo info{};
    info.type = XR_TYPE_SESSION_CREATE_INFO;
    // The EGL binding travels in the `next` chain and has to live until xrCreateSession returns.
    info.next = &binding;
    info.systemId = m_System;
    ASSERT_EQ(xrCreateSession(m_Instance, &info, &m_Session), XR_SUCCESS);
}

std::vector<XrSessionState> XrTestClient::Poll() {
    std::vector<XrSessionState> states;
    XrEventDataBuffer event{};
    event.type = XR_TYPE_EVENT_DATA_BUFFER;
    while (xrPollEvent(m_Instance, &event) == XR_SUCCESS) {
        if (event.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED) {
            m_State = reinterpret_cast<const XrEventDataSessionStateChanged&>(event).state;
            states.push_back(m_State);
        }
        if (event.type == XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED) ++profileChanges;
        // The runtime overwrote the type with the event's own, so the buffer is reset before each
        // further poll.
        event = XrEventDataBuffer{};
        event.type = XR_TYPE_EVENT_DATA_BUFFER;
    }
    return states;
}

void XrTestClient::Begin() {
    // Takes the waiting events first; without this m_State could still be older than READY.
    Poll();
    ASSERT_EQ(m_State, XR_SESSION_STATE_READY);
    XrSessionBeginInfo begin{};
    begin.type = XR_TYPE_SESSION_BEGIN_INFO;
    begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    ASSERT_EQ(xrBeginSession(m_Session, &begin), XR_SUCCESS);
}

XrFrameState XrTestClient::Frame() {
    XrFrameState state{};
    state.type = XR_TYPE_FRAME_STATE;
    EXPECT_EQ(xrWaitFrame(m_Session, nullptr, &state), XR_SUCCESS);
    EXPECT_EQ(xrBeginFrame(m_Session, nullptr), XR_SUCCESS);
    // Zero initialisation leaves layerCount at 0, which is a valid frame that shows nothing.
    XrFrameEndInfo end{};
    end.type = XR_TYPE_FRAME_END_INFO;
    end.displayTime = state.predictedDisplayTime;
    end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    EXPECT_EQ(xrEndFrame(m_Session, &end), XR_SUCCESS);
    return state;
}

XrSpace XrTestClient::ReferenceSpace(XrReferenceSpaceType type) {
    XrReferenceSpaceCreateInfo info{};
    info.type = XR_TYPE_REFERENCE_SPACE_CREATE_INFO;
    info.referenceSpaceType = type;
    // Identity rotation; the zeroed quaternion would be refused as an invalid pose.
    info.poseInReferenceSpace.orientation.w = 1.0f;
    XrSpace space = XR_NULL_HANDLE;
    EXPECT_EQ(xrCreateReferenceSpace(m_Session, &info, &space), XR_SUCCESS);
    return space;
}

XrPath XrTestClient::Path(const char* path) {
    XrPath out = XR_NULL_PATH;
    EXPECT_EQ(xrStringToPath(m_Instance, path, &out), XR_SUCCESS) << path;
    return out;
}

}  // namespace xr_runtime::test
