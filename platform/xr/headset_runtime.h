// The OpenXR runtime as the game meets it: the instance "Elevator Siege", the
// head-mounted system and its stereo views.
//
// Start-up, in order: Probe checks the active runtime's manifest (the one
// XR_RUNTIME_JSON names, else the first in the loader's configuration
// folders) before the loader reads it: it must be a regular file of a
// manifest's size, not a FIFO the start would wait on nor a device the
// loader would read without end. It then asks the loader which instance
// extensions the active runtime offers (no runtime answers with an error
// that says how to start one); the front end then makes its OpenGL context; Create makes the
// instance with the extensions that context's binding needs, finds the
// head-mounted system, its stereo view configuration with each view's
// recommended size, the blend mode, and checks the runtime's OpenGL
// requirements against the current context.
//
// Decisions:
// - Extensions: XR_KHR_opengl_enable always; XR_MNDX_egl_enable for an EGL
//   context; XR_EXT_debug_utils when offered, so that what the runtime and
//   any API layer (the validation layer) report lands in the engine log;
//   XR_KHR_composition_layer_depth when offered, so the eyes' depth goes
//   with their colour.
// - Every failing call becomes an error naming the call and its XrResult.
// - Messages from the runtime on other threads than the one that made the
//   instance go to standard error only: the log is not shared across threads.
#pragma once

#include <openxr/openxr.h>

#include <array>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

class XrGraphicsBinding;

class HeadsetRuntime {
public:
    static constexpr const char* c_ApplicationName = "Elevator Siege";
    static constexpr std::uint32_t c_ViewCount = 2;

    HeadsetRuntime() = default;
    ~HeadsetRuntime();
    HeadsetRuntime(const HeadsetRuntime&) = delete;
    HeadsetRuntime& operator=(const HeadsetRuntime&) = delete;

    // The active runtime's instance extensions; false with `error` saying
    // that no runtime is active and how to start one.
    bool Probe(std::string& error);
    // The manifest check of Probe: an error naming the manifest, or empty.
    static std::string CheckManifest();
    bool Offers(std::string_view extension) const;

    // After Probe, with the context that `binding` describes current.
    bool Create(const XrGraphicsBinding& binding, std::string& error);

    XrInstance Instance() const { return m_Instance; }
    XrSystemId System() const { return m_System; }
    const std::array<XrViewConfigurationView, c_ViewCount>& Views() const { return m_Views; }
    XrEnvironmentBlendMode BlendMode() const { return m_BlendMode; }
    bool HasDepthLayers() const { return m_DepthLayers; }
    // The runtime's name and version and the headset's name, for the log.
    const std::string& Description() const { return m_Description; }

    // Looks up an instance function; null when the runtime has none.
    PFN_xrVoidFunction Function(const char* name) const;

private:
    bool CreateInstance(const XrGraphicsBinding& binding, std::string& error);
    bool FindSystem(std::string& error);
    bool CheckGraphics(std::string& error);
    void CreateMessenger();
    static XrBool32 XRAPI_PTR OnMessage(XrDebugUtilsMessageSeverityFlagsEXT severity,
                                        XrDebugUtilsMessageTypeFlagsEXT types,
                                        const XrDebugUtilsMessengerCallbackDataEXT* data, void* self);

    std::vector<XrExtensionProperties> m_Offered;
    XrInstance m_Instance = XR_NULL_HANDLE;
    XrSystemId m_System = XR_NULL_SYSTEM_ID;
    XrDebugUtilsMessengerEXT m_Messenger = XR_NULL_HANDLE;
    std::array<XrViewConfigurationView, c_ViewCount> m_Views{};
    XrEnvironmentBlendMode m_BlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    bool m_DepthLayers = false;
    std::string m_Description;
    std::thread::id m_Thread;
};

}  // namespace platform
