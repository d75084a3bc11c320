// Every entry point the runtime implements, in one list.
//
// The list drives the dispatch table behind xrGetInstanceProcAddr and the
// declarations of the implementations in xr_runtime::api, which carry the
// API's own names and signatures (the library exports none of them: the
// loader reaches them only through xrGetInstanceProcAddr). An entry with an
// extension name is found only on instances that enabled that extension.
#pragma once

#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

// Holds one row per entry point and leaves what a row turns into to the macro passed as `_`, which
// receives the function's name and its extension's name, or nullptr for a core function. Below,
// the rows become declarations whose types come from the OpenXR headers, so a list entry and its
// declaration cannot drift apart. A new function starts with a row here and needs a matching
// definition in xr_runtime::api once something refers to it. Code that expands the second column
// must handle nullptr before treating it as text. Extensions are described separately by
// RuntimeExtension, as one may add no functions.
#define ES_XR_RUNTIME_FUNCTIONS(_)                                                 \
    _(xrGetInstanceProcAddr, nullptr)                                              \
    _(xrEnumerateApiLayerProperties, nullptr)                                      \
    _(xrEnumerateInstanceExtensionProperties, nullptr)                             \
    _(xrCreateInstance, nullptr)                                                   \
    _(xrDestroyInstance, nullptr)                                                  \
    _(xrGetInstanceProperties, nullptr)                                            \
    _(xrPollEvent, nullptr)                                                        \
    _(xrResultToString, nullptr)                                                   \
    _(xrStructureTypeToString, nullptr)                                            \
    _(xrGetSystem, nullptr)                                                        \
    _(xrGetSystemProperties, nullptr)                                              \
    _(xrEnumerateEnvironmentBlendModes, nullptr)                                   \
    _(xrEnumerateViewConfigurations, nullptr)                                      \
    _(xrGetViewConfigurationProperties, nullptr)                                   \
    _(xrEnumerateViewConfigurationViews, nullptr)                                  \
    _(xrStringToPath, nullptr)                                                     \
    _(xrPathToString, nullptr)                                                     \
    _(xrCreateSession, nullptr)                                                    \
    _(xrDestroySession, nullptr)                                                   \
    _(xrBeginSession, nullptr)                                                     \
    _(xrEndSession, nullptr)                                                       \
    _(xrRequestExitSession, nullptr)                                               \
    _(xrWaitFrame, nullptr)                                                        \
    _(xrBeginFrame, nullptr)                                                       \
    _(xrEndFrame, nullptr)                                                         \
    _(xrLocateViews, nullptr)                                                      \
    _(xrEnumerateReferenceSpaces, nullptr)                                         \
    _(xrCreateReferenceSpace, nullptr)                                             \
    _(xrGetReferenceSpaceBoundsRect, nullptr)                                      \
    _(xrCreateActionSpace, nullptr)                                                \
    _(xrLocateSpace, nullptr)                                                      \
    _(xrDestroySpace, nullptr)                                                     \
    _(xrEnumerateSwapchainFormats, nullptr)                                        \
    _(xrCreateSwapchain, nullptr)                                                  \
    _(xrDestroySwapchain, nullptr)                                                 \
    _(xrEnumerateSwapchainImages, nullptr)                                         \
    _(xrAcquireSwapchainImage, nullptr)                                            \
    _(xrWaitSwapchainImage, nullptr)                                               \
    _(xrReleaseSwapchainImage, nullptr)                                            \
    _(xrCreateActionSet, nullptr)                                                  \
    _(xrDestroyActionSet, nullptr)                                                 \
    _(xrCreateAction, nullptr)                                                     \
    _(xrDestroyAction, nullptr)                                                    \
    _(xrSuggestInteractionProfileBindings, nullptr)                                \
    _(xrAttachSessionActionSets, nullptr)                                          \
    _(xrGetCurrentInteractionProfile, nullptr)                                     \
    _(xrSyncActions, nullptr)                                                      \
    _(xrGetActionStateBoolean, nullptr)                                            \
    _(xrGetActionStateFloat, nullptr)                                              \
    _(xrGetActionStateVector2f, nullptr)                                           \
    _(xrGetActionStatePose, nullptr)                                               \
    _(xrEnumerateBoundSourcesForAction, nullptr)                                   \
    _(xrGetInputSourceLocalizedName, nullptr)                                      \
    _(xrApplyHapticFeedback, nullptr)                                              \
    _(xrStopHapticFeedback, nullptr)                                               \
    _(xrGetOpenGLGraphicsRequirementsKHR, XR_KHR_OPENGL_ENABLE_EXTENSION_NAME)     \
    _(xrConvertTimespecTimeToTimeKHR, XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME) \
    _(xrConvertTimeToTimespecTimeKHR, XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME) \
    _(xrSetDebugUtilsObjectNameEXT, XR_EXT_DEBUG_UTILS_EXTENSION_NAME)             \
    _(xrCreateDebugUtilsMessengerEXT, XR_EXT_DEBUG_UTILS_EXTENSION_NAME)           \
    _(xrDestroyDebugUtilsMessengerEXT, XR_EXT_DEBUG_UTILS_EXTENSION_NAME)          \
    _(xrSubmitDebugUtilsMessageEXT, XR_EXT_DEBUG_UTILS_EXTENSION_NAME)             \
    _(xrSessionBeginDebugUtilsLabelRegionEXT, XR_EXT_DEBUG_UTILS_EXTENSION_NAME)   \
    _(xrSessionEndDebugUtilsLabelRegionEXT, XR_EXT_DEBUG_UTILS_EXTENSION_NAME)     \
    _(xrSessionInsertDebugUtilsLabelEXT, XR_EXT_DEBUG_UTILS_EXTENSION_NAME)

namespace xr_runtime {

namespace api {
// PFN_xrPollEvent, for example, is a pointer to a function; removing the pointer leaves the
// function type, and declaring a name with that type declares the function itself. The `##` pastes
// the prefix onto the row's name, so each name must have a PFN_ type in the OpenXR headers. Those
// for the OpenGL and timespec functions exist only if XR_USE_GRAPHICS_API_OPENGL and
// XR_USE_TIMESPEC are defined before openxr_platform.h is first included. The extension is ignored
// here, so extension functions are declared like core ones.
#define ES_XR_DECLARE_FUNCTION(name, extension) std::remove_pointer_t<PFN_##name> name;
// Expands to one declaration per row inside the namespace, which keeps these functions distinct
// from the global ones of the same names in openxr.h. The semicolon comes from the row macro, so
// none follows here. A definition with other parameter types would be a separate overload and
// leave the declared function undefined.
ES_XR_RUNTIME_FUNCTIONS(ES_XR_DECLARE_FUNCTION)
#undef ES_XR_DECLARE_FUNCTION
}  // namespace api

// True for the name of an entry point in the list above.
bool IsRuntimeFunction(std::string_view name);

// Pairs an extension's name with its version. The span returned below does not own its elements,
// so the array behind it must outlive every use of the span.
struct RuntimeExtension {
    // Not owned: it must point to text that lives as long as the entry, as a string literal or one
    // of the XR_..._EXTENSION_NAME macros does.
    const char* name;
    // Has the same type as extensionVersion in XrExtensionProperties, so it can be copied there
    // without conversion.
    uint32_t version;
};
// Every instance extension the runtime has.
std::span<const RuntimeExtension> RuntimeExtensions();

}  // namespace xr_runtime
