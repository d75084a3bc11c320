/*
 * Brings up OpenXR for a game that draws with OpenGL and keeps what the rest of the program needs
 * to know about the headset. Probe has to run first: it looks at the runtime's manifest and stores
 * the offered extensions, which Create consults when it makes the instance. Create then finds the
 * headset with its views and blend mode, and compares the OpenGL context with the runtime's needs,
 * so that context must be current. A failing step returns false with a message for the player, and
 * the destructor releases whatever was made.
 */
#include "platform/xr/headset_runtime.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/device/file_kind.h"
#include "platform/xr/xr_graphics_binding.h"
#include "platform/xr/xr_result.h"
#include "platform/xr/xr_struct.h"

namespace platform {
namespace {

// The one view configuration the game accepts; the views and blend modes in FindSystem are asked
// for with it.
constexpr XrViewConfigurationType c_Stereo = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
// 1 << 20 is 1,048,576 bytes. A manifest of exactly that size still passes CheckManifest; one byte
// more is refused.
constexpr long long c_MaxManifestBytes = 1 << 20;

// The architecture's name in the loader's manifest file names.
#if defined(__x86_64__) && !defined(__ILP32__)
constexpr std::string_view c_Architecture = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view c_Architecture = "aarch64";
#elif defined(__i386__)
constexpr std::string_view c_Architecture = "i686";
#else
// Empty on other architectures, and on x86-64 with 32-bit pointers: ManifestPlaces then lists the
// plain file name alone.
constexpr std::string_view c_Architecture = "";
#endif

// XrVersion packs three numbers into one 64-bit value; major 1, minor 2 and patch 3 come out as
// "1.2.3".
std::string VersionText(XrVersion version) {
    return fmt::format("{}.{}.{}", XR_VERSION_MAJOR(version), XR_VERSION_MINOR(version),
                       XR_VERSION_PATCH(version));
}

// Shared by Probe and CreateInstance, since a missing runtime can show up in either.
std::string NoRuntime(XrResult result) {
    return fmt::format(
        "--xr: no OpenXR runtime is active ({}). Start your headset's OpenXR runtime and make it the "
        "active one (its set-up or settings do that), or name its manifest when starting the game: "
        "XR_RUNTIME_JSON=/path/to/its/manifest.json elevator-siege --xr",
        XrCallFailure("xrEnumerateInstanceExtensionProperties", result));
}

// Where the loader looks for the active runtime's manifest, in its order:
// XR_RUNTIME_JSON alone when it is set; else in each configuration folder
// (the user's, the system's XDG ones, /etc) the manifest for this
// architecture, then the plain one. With the variable, `named` is set.
std::vector<std::filesystem::path> ManifestPlaces(bool& named) {
    named = false;
    // A variable that is set but empty counts as unset, here and for the XDG ones below.
    if (const char* path = std::getenv("XR_RUNTIME_JSON"); path && *path) {
        named = true;
        return {path};
    }
    std::vector<std::filesystem::path> folders;
    // Only one user folder is added: XDG_CONFIG_HOME wins over HOME, and with neither set the
    // search starts at the system folders.
    if (const char* home = std::getenv("XDG_CONFIG_HOME"); home && *home)
        folders.emplace_back(home);
    else if (const char* user = std::getenv("HOME"); user && *user)
        folders.push_back(std::filesystem::path(user) / ".config");
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/etc/xdg";
    // Splits the list at its colons and drops empty parts. "/a::/b" gives "/a" and leaves ":/b",
    // then an empty part that is skipped, then "/b"; the missing colon empties the list and ends
    // the loop.
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (const std::string_view one = list.substr(0, colon); !one.empty()) folders.emplace_back(one);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    folders.emplace_back("/etc");
    std::vector<std::filesystem::path> places;
    // The order of the result matters, because CheckManifest judges the first place that exists.
    // On x86_64 each folder gives two places, active_runtime.x86_64.json before
    // active_runtime.json.
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path base = folder / "openxr" / "1";
        if (!c_Architecture.empty())
            places.push_back(base / fmt::format("active_runtime.{}.json", c_Architecture));
        places.push_back(base / "active_runtime.json");
    }
    return places;
}

}  // namespace

// Returns an empty string when there is nothing to object to, else the message for the player. It
// judges the file by its kind and size alone and does not open it, so a FIFO cannot block it here.
std::string HeadsetRuntime::CheckManifest() {
    bool named = false;
    for (const std::filesystem::path& place : ManifestPlaces(named)) {
        struct stat info {};
        // stat follows symbolic links, so a link to a regular file is judged as that file.
        if (::stat(place.c_str(), &info) != 0) continue;  // not there: the loader looks on, or says so
        const std::string what =
            named ? fmt::format("the runtime manifest {} (XR_RUNTIME_JSON)", place.string())
                  : fmt::format("the active runtime's manifest {}", place.string());
        if (!S_ISREG(info.st_mode))
            return fmt::format("--xr: {} is {}, not a manifest file", what, FileKindName(info.st_mode));
        if (info.st_size > c_MaxManifestBytes)
            return fmt::format(
                "--xr: {} holds {} bytes; a runtime manifest is a small JSON file (at most {})", what,
                info.st_size, c_MaxManifestBytes);
        // The first manifest found settles it; later places are not looked at.
        return {};
    }
    // Finding no manifest is no objection here: Probe goes on and reports the loader's own result.
    return {};
}

// The messenger goes first, because it belongs to the instance and its destroy function is looked
// up through the instance.
HeadsetRuntime::~HeadsetRuntime() {
    if (m_Messenger != XR_NULL_HANDLE) {
        if (auto destroy = reinterpret_cast<PFN_xrDestroyDebugUtilsMessengerEXT>(
                Function("xrDestroyDebugUtilsMessengerEXT")))
            destroy(m_Messenger);
    }
    if (m_Instance != XR_NULL_HANDLE) xrDestroyInstance(m_Instance);
}

bool HeadsetRuntime::Probe(std::string& error) {
    // The loader reads the manifest whole, whatever it is: /dev/zero until
    // memory runs out, a FIFO until someone writes to it.
    if (error = CheckManifest(); !error.empty()) return false;
    std::uint32_t count = 0;
    // The first call, with no room given, only asks for the count; the second fills the array.
    XrResult result = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
    if (XR_SUCCEEDED(result)) {
        // Each element needs its type set before the runtime may write to it, hence the filled
        // prototype.
        m_Offered.assign(count, XrStruct<XrExtensionProperties>(XR_TYPE_EXTENSION_PROPERTIES));
        result = xrEnumerateInstanceExtensionProperties(nullptr, count, &count, m_Offered.data());
        // The second call may report fewer entries than the first, so the unused tail is cut off.
        m_Offered.resize(count);
    }
    if (XR_FAILED(result)) {
        error = NoRuntime(result);
        return false;
    }
    return true;
}

// Answers from the list that Probe stored; before Probe the list is empty and the answer is false
// for every name.
bool HeadsetRuntime::Offers(std::string_view extension) const {
    return std::any_of(m_Offered.begin(), m_Offered.end(),
                       [extension](const XrExtensionProperties& p) { return extension == p.extensionName; });
}

// Extension functions are not exported by the loader and have to be looked up per instance. The
// result is null without an instance or when the name is unknown, so callers test it, then call it
// through the exact function type.
PFN_xrVoidFunction HeadsetRuntime::Function(const char* name) const {
    PFN_xrVoidFunction function = nullptr;
    if (m_Instance == XR_NULL_HANDLE || XR_FAILED(xrGetInstanceProcAddr(m_Instance, name, &function)))
        return nullptr;
    return function;
}

// The thread is noted before the messenger can exist, because OnMessage compares against it. The
// steps run in this order and stop at the first failure, as the later ones use the instance and
// the system found before them.
bool HeadsetRuntime::Create(const XrGraphicsBinding& binding, std::string& error) {
    m_Thread = std::this_thread::get_id();
    return CreateInstance(binding, error) && FindSystem(error) && CheckGraphics(error);
}

bool HeadsetRuntime::CreateInstance(const XrGraphicsBinding& binding, std::string& error) {
    std::vector<const char*> extensions;
    if (!Offers(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME)) {
        error = "--xr: the OpenXR runtime does not offer OpenGL (" XR_KHR_OPENGL_ENABLE_EXTENSION_NAME
                "), which the game draws with";
        return false;
    }
    extensions.push_back(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME);
    // Held in a local string because the extension list stores bare pointers, which have to stay
    // valid until xrCreateInstance returns. An empty name means the binding needs no extension of
    // its own.
    const std::string bindingExtension(binding.Extension());
    if (!bindingExtension.empty()) {
        if (!Offers(bindingExtension)) {
            error = fmt::format("--xr: the OpenXR runtime does not offer {}, which an {} context needs{}",
                                bindingExtension, binding.Name(),
                                binding.Name() == "EGL"
                                    ? " (a run without a window draws with EGL: leave out --headless)"
                                    : "");
            return false;
        }
        extensions.push_back(bindingExtension.c_str());
    }
    // Debug messages and depth layers are optional: they are enabled when offered, and their
    // absence is no error. Asking for an extension that is not offered would make xrCreateInstance
    // fail.
    const bool debugUtils = Offers(XR_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (debugUtils) extensions.push_back(XR_EXT_DEBUG_UTILS_EXTENSION_NAME);
    m_DepthLayers = Offers(XR_KHR_COMPOSITION_LAYER_DEPTH_EXTENSION_NAME);
    if (m_DepthLayers) extensions.push_back(XR_KHR_COMPOSITION_LAYER_DEPTH_EXTENSION_NAME);

    auto info = XrStruct<XrInstanceCreateInfo>(XR_TYPE_INSTANCE_CREATE_INFO);
    // Copying at most size - 1 characters leaves the last byte alone, so the terminator comes from
    // the zeroed field.
    std::strncpy(info.applicationInfo.applicationName, c_ApplicationName, XR_MAX_APPLICATION_NAME_SIZE - 1);
    info.applicationInfo.applicationVersion = 1;
    std::strncpy(info.applicationInfo.engineName, c_ApplicationName, XR_MAX_ENGINE_NAME_SIZE - 1);
    info.applicationInfo.engineVersion = 1;
    // Asks for OpenXR 1.0 whatever the headers support; core functions of later versions need a
    // higher number here.
    info.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.enabledExtensionNames = extensions.data();
    if (const XrResult result = xrCreateInstance(&info, &m_Instance); XR_FAILED(result)) {
        // Keeps the handle null after a failure, so that Function and the destructor see that
        // there is no instance.
        m_Instance = XR_NULL_HANDLE;
        error = result == XR_ERROR_RUNTIME_UNAVAILABLE ? NoRuntime(result)
                                                       : "--xr: " + XrCallFailure("xrCreateInstance", result);
        return false;
    }
    if (debugUtils) CreateMessenger();

    auto properties = XrStruct<XrInstanceProperties>(XR_TYPE_INSTANCE_PROPERTIES);
    // The description only serves messages, so a failure here does not stop the start.
    if (XR_SUCCEEDED(xrGetInstanceProperties(m_Instance, &properties)))
        m_Description = fmt::format("{} {}", properties.runtimeName, VersionText(properties.runtimeVersion));
    return true;
}

// Fills in the system, the two views and the blend mode, in that order, since the queries after
// xrGetSystem need its result.
bool HeadsetRuntime::FindSystem(std::string& error) {
    auto info = XrStruct<XrSystemGetInfo>(XR_TYPE_SYSTEM_GET_INFO);
    info.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    if (const XrResult result = xrGetSystem(m_Instance, &info, &m_System); XR_FAILED(result)) {
        // This code means that the runtime supports headsets but none is available now, which the
        // player can mend; other failures are reported as they are.
        error = result == XR_ERROR_FORM_FACTOR_UNAVAILABLE
                    ? fmt::format(
                          "--xr: the OpenXR runtime ({}) has no headset ready ({}): connect the headset "
                          "and switch it on",
                          m_Description, XrCallFailure("xrGetSystem", result))
                    : "--xr: " + XrCallFailure("xrGetSystem", result);
        return false;
    }
    auto properties = XrStruct<XrSystemProperties>(XR_TYPE_SYSTEM_PROPERTIES);
    if (XR_SUCCEEDED(xrGetSystemProperties(m_Instance, m_System, &properties)))
        m_Description += fmt::format(" on {}", properties.systemName);

    std::uint32_t count = 0;
    std::vector<XrViewConfigurationType> types;
    XrResult result = xrEnumerateViewConfigurations(m_Instance, m_System, 0, &count, nullptr);
    if (XR_SUCCEEDED(result)) {
        types.resize(count);
        result = xrEnumerateViewConfigurations(m_Instance, m_System, count, &count, types.data());
    }
    if (XR_FAILED(result)) {
        error = "--xr: " + XrCallFailure("xrEnumerateViewConfigurations", result);
        return false;
    }
    if (std::find(types.begin(), types.end(), c_Stereo) == types.end()) {
        error = "--xr: the headset has no stereo view (XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)";
        return false;
    }
    m_Views.fill(XrStruct<XrViewConfigurationView>(XR_TYPE_VIEW_CONFIGURATION_VIEW));
    // One call is enough because the array has a fixed size. A runtime with more views fails it
    // for lack of room, and one with fewer is caught by the count.
    result = xrEnumerateViewConfigurationViews(m_Instance, m_System, c_Stereo, c_ViewCount, &count,
                                               m_Views.data());
    if (XR_FAILED(result) || count != c_ViewCount) {
        error = XR_FAILED(result) ? "--xr: " + XrCallFailure("xrEnumerateViewConfigurationViews", result)
                                  : fmt::format("--xr: the headset's stereo view has {} views, not 2", count);
        return false;
    }

    std::vector<XrEnvironmentBlendMode> modes;
    result = xrEnumerateEnvironmentBlendModes(m_Instance, m_System, c_Stereo, 0, &count, nullptr);
    if (XR_SUCCEEDED(result)) {
        modes.resize(count);
        result =
            xrEnumerateEnvironmentBlendModes(m_Instance, m_System, c_Stereo, count, &count, modes.data());
    }
    // An empty list has to be refused here, because modes.front() below needs an element.
    if (XR_FAILED(result) || modes.empty()) {
        error = XR_FAILED(result) ? "--xr: " + XrCallFailure("xrEnumerateEnvironmentBlendModes", result)
                                  : "--xr: the headset offers no blend mode";
        return false;
    }
    // The elevator is a whole world: opaque where the headset can, else what it prefers.
    m_BlendMode = std::find(modes.begin(), modes.end(), XR_ENVIRONMENT_BLEND_MODE_OPAQUE) != modes.end()
                      ? XR_ENVIRONMENT_BLEND_MODE_OPAQUE
                      : modes.front();
    return true;
}

// OpenXR demands this requirements query before a session is created with OpenGL, so the call is
// needed even where the version is known to suffice.
bool HeadsetRuntime::CheckGraphics(std::string& error) {
    auto requirements = reinterpret_cast<PFN_xrGetOpenGLGraphicsRequirementsKHR>(
        Function("xrGetOpenGLGraphicsRequirementsKHR"));
    if (!requirements) {
        error = "--xr: the OpenXR runtime has no xrGetOpenGLGraphicsRequirementsKHR";
        return false;
    }
    auto needs = XrStruct<XrGraphicsRequirementsOpenGLKHR>(XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR);
    if (const XrResult result = requirements(m_Instance, m_System, &needs); XR_FAILED(result)) {
        error = "--xr: " + XrCallFailure("xrGetOpenGLGraphicsRequirementsKHR", result);
        return false;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    const XrVersion have = XR_MAKE_VERSION(major, minor, 0);
    // The patch number is dropped, as the context reports only major and minor: a minimum of 4.3.5
    // becomes 4.3.0, and a 4.3 context passes. The major number sits in the highest bits, so a
    // plain comparison orders versions properly.
    const XrVersion least = XR_MAKE_VERSION(XR_VERSION_MAJOR(needs.minApiVersionSupported),
                                            XR_VERSION_MINOR(needs.minApiVersionSupported), 0);
    if (have < least) {
        error = fmt::format("--xr: the OpenXR runtime needs OpenGL {}.{} or newer; the context is {}.{}",
                            XR_VERSION_MAJOR(least), XR_VERSION_MINOR(least), major, minor);
        return false;
    }
    const XrVersion most = XR_MAKE_VERSION(XR_VERSION_MAJOR(needs.maxApiVersionSupported),
                                           XR_VERSION_MINOR(needs.maxApiVersionSupported), 0);
    // A context newer than the tested maximum is only worth a warning, and the start goes on.
    if (have > most)
        Log::Warning(fmt::format(
            "Headset: the OpenXR runtime was tested with OpenGL up to {}.{}; the context is {}.{}",
            XR_VERSION_MAJOR(most), XR_VERSION_MINOR(most), major, minor));
    return true;
}

// Has no result to return, because the game can run without the messages: a missing function is
// passed over and a failed call only logged.
void HeadsetRuntime::CreateMessenger() {
    auto create =
        reinterpret_cast<PFN_xrCreateDebugUtilsMessengerEXT>(Function("xrCreateDebugUtilsMessengerEXT"));
    if (!create) return;
    auto info = XrStruct<XrDebugUtilsMessengerCreateInfoEXT>(XR_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
    info.messageSeverities =
        XR_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | XR_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageTypes =
        XR_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | XR_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
        XR_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT | XR_DEBUG_UTILS_MESSAGE_TYPE_CONFORMANCE_BIT_EXT;
    info.userCallback = &HeadsetRuntime::OnMessage;
    // The runtime keeps this pointer until the messenger is destroyed, so the object must stay at
    // its address until then.
    info.userData = this;
    if (const XrResult result = create(m_Instance, &info, &m_Messenger); XR_FAILED(result)) {
        m_Messenger = XR_NULL_HANDLE;
        Log::Warning("Headset: the runtime's messages stay unheard: " +
                     XrCallFailure("xrCreateDebugUtilsMessengerEXT", result));
    }
}

// The runtime may call this from a thread of its own, with any of the text pointers null. A
// message "late" with id "A" from xrEndFrame reads "OpenXR: A in xrEndFrame: late".
XrBool32 XRAPI_PTR HeadsetRuntime::OnMessage(XrDebugUtilsMessageSeverityFlagsEXT severity,
                                             XrDebugUtilsMessageTypeFlagsEXT,
                                             const XrDebugUtilsMessengerCallbackDataEXT* data, void* self) {
    const auto* runtime = static_cast<const HeadsetRuntime*>(self);
    const std::string text = fmt::format(
        "OpenXR: {}{}{}: {}", data->messageId ? data->messageId : "", data->functionName ? " in " : "",
        data->functionName ? data->functionName : "", data->message ? data->message : "");
    const bool isError = (severity & XR_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) != 0;
    // Text from another thread goes straight to stderr, so this callback uses Log only on the
    // thread that called Create.
    if (std::this_thread::get_id() != runtime->m_Thread) {
        fmt::print(stderr, "{}\n", text);
    } else if (isError) {
        Log::Error(text);
    } else {
        Log::Warning(text);
    }
    // The call goes on as it would without a messenger.
    return XR_FALSE;
}

}  // namespace platform
