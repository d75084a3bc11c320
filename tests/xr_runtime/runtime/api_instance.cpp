// Instance-level entry points: extensions, the instance, events, the system
// and its view configurations, paths, graphics requirements, time conversion
// and debug messengers.
#include <fmt/format.h>
#include <time.h>

#include <cstdlib>
#include <cstring>

#include "api.h"
#include "api_checks.h"
#include "entry_points.h"
#include "headset.h"
#include "instance.h"
#include "interaction_profiles.h"
#include "object_lifetime.h"
#include "result_names.h"
#include "runtime_log.h"
#include "session.h"
#include "two_call.h"

namespace xr_runtime {
namespace {

using headset::kMaxImageSize;
using headset::kSystemId;
using headset::kViewConfiguration;

Instance* FindInstance(XrInstance handle) {
    return HandleTable::Get().Find<Instance>(handle);
}

// Tells a messenger chained to the create info, as the API allows before the
// instance exists.
void TellChainedMessengers(const XrInstanceCreateInfo& info, const std::string& message) {
    // Every structure in a `next` chain begins with the same type and next members, so the chain
    // can be walked without knowing the other types in it. Several messengers may be chained, and
    // each is told.
    for (auto* item = static_cast<const XrBaseInStructure*>(info.next); item != nullptr; item = item->next) {
        if (item->type != XR_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT) continue;
        const auto* create = reinterpret_cast<const XrDebugUtilsMessengerCreateInfoEXT*>(item);
        // The message is sent as an error, so a messenger that did not ask for errors is left
        // alone.
        if (create->userCallback == nullptr ||
            (create->messageSeverities & XR_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) == 0)
            continue;
        // Zeroing sets all counts to 0 and all other pointers to null, so the callback finds no
        // labels or objects. The message pointer holds only during the callback.
        XrDebugUtilsMessengerCallbackDataEXT data{};
        data.type = XR_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
        data.messageId = "es-xr-runtime";
        data.functionName = "xrCreateInstance";
        data.message = message.c_str();
        create->userCallback(XR_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT,
                             XR_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT, &data, create->userData);
    }
}

// Takes the result of FindInstance as it is, null included, so callers need one check for both
// arguments. A bad instance is reported before a bad system. After XR_SUCCESS the instance is
// known not to be null.
XrResult CheckSystem(const Instance* instance, XrSystemId systemId) {
    if (instance == nullptr) return XR_ERROR_HANDLE_INVALID;
    return systemId == kSystemId ? XR_SUCCESS : XR_ERROR_SYSTEM_INVALID;
}

}  // namespace

// The runtime offers no layers, so the count is 0 and there is no element for the callback to
// fill.
XrResult api::xrEnumerateApiLayerProperties(uint32_t capacity, uint32_t* countOutput,
                                            XrApiLayerProperties* properties) {
    return FillArray(capacity, countOutput, properties, 0,
                     [](XrApiLayerProperties&, uint32_t) { return XR_SUCCESS; });
}

XrResult api::xrEnumerateInstanceExtensionProperties(const char* layerName, uint32_t capacity,
                                                     uint32_t* countOutput,
                                                     XrExtensionProperties* properties) {
    // A null or empty name asks for the runtime's own extensions. Any other name means a layer,
    // and there are none.
    if (layerName != nullptr && *layerName != '\0') return XR_ERROR_API_LAYER_NOT_PRESENT;
    // A bad control file is reported once, by xrCreateInstance; until then
    // every extension is offered.
    std::vector<RuntimeExtension> offered(RuntimeExtensions().begin(), RuntimeExtensions().end());
    // No instance exists yet, so the control file is read anew for this call. If reading throws,
    // the assignment does not take place and `offered` keeps the full list from above.
    try {
        offered = OfferedExtensions(Script::FromEnvironment().Config());
    } catch (const ScriptError&) {
    }
    return FillArray(capacity, countOutput, properties, static_cast<uint32_t>(offered.size()),
                     [&](XrExtensionProperties& p, uint32_t i) {
                         // The caller must set the type of each element beforehand. The error from
                         // here is handed to FillArray, which calls this for the elements.
                         if (p.type != XR_TYPE_EXTENSION_PROPERTIES) return XR_ERROR_VALIDATION_FAILURE;
                         CopyName(p.extensionName, offered[i].name);
                         p.extensionVersion = offered[i].version;
                         return XR_SUCCESS;
                     });
}

// The order matters: arguments, control file, forced failure, extensions, the limit of one
// instance, then the output folder. The instance is registered after all of these, so a failed
// call leaves no live instance behind.
XrResult api::xrCreateInstance(const XrInstanceCreateInfo* createInfo, XrInstance* instance) {
    if (!Is(createInfo, XR_TYPE_INSTANCE_CREATE_INFO) || instance == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    if (createInfo->createFlags != 0) return XR_ERROR_VALIDATION_FAILURE;
    const XrVersion version = createInfo->applicationInfo.apiVersion;
    // Only the major and minor numbers count. Every patch of 1.0 is accepted, while 1.1 is
    // refused.
    if (XR_VERSION_MAJOR(version) != 1 || XR_VERSION_MINOR(version) != 0)
        return XR_ERROR_API_VERSION_UNSUPPORTED;
    std::string_view appName;
    if (!TerminatedName(createInfo->applicationInfo.applicationName, appName) || appName.empty())
        return XR_ERROR_NAME_INVALID;

    // Declared outside the try block because it is needed further down and is finally moved into
    // the instance.
    Script script;
    try {
        script = Script::FromEnvironment();
    } catch (const ScriptError& e) {
        Log(LogLevel::Error, "xrCreateInstance", e.what());
        // No messenger object can exist before the instance does, so the chained ones are the only
        // way to tell the application why the call failed.
        TellChainedMessengers(*createInfo, e.what());
        return XR_ERROR_INITIALIZATION_FAILED;
    }
    // This failure has to be looked up by hand: forced failures are installed only at the end of
    // this function, once an instance exists. The first matching entry decides.
    for (const auto& [name, result] : script.Config().failures)
        if (name == "xrCreateInstance") return result;

    const std::vector<RuntimeExtension> offered = OfferedExtensions(script.Config());
    std::vector<std::string> enabled;
    // A null array with a count above 0 gives a null name in the first round and so
    // XR_ERROR_VALIDATION_FAILURE. Names are compared by content, as the caller's pointers are its
    // own.
    for (uint32_t i = 0; i < createInfo->enabledExtensionCount; ++i) {
        const char* name =
            createInfo->enabledExtensionNames != nullptr ? createInfo->enabledExtensionNames[i] : nullptr;
        if (name == nullptr) return XR_ERROR_VALIDATION_FAILURE;
        if (std::none_of(offered.begin(), offered.end(),
                         [&](const RuntimeExtension& e) { return std::strcmp(e.name, name) == 0; })) {
            Log(LogLevel::Info, "xrCreateInstance", fmt::format("extension {} is not offered", name));
            return XR_ERROR_EXTENSION_NOT_PRESENT;
        }
        enabled.emplace_back(name);
    }

    HandleTable& handles = HandleTable::Get();
    // One instance at a time. After a destroy `liveHandle` may still hold the old number, so what
    // counts is whether it leads to a live object, not whether it is set.
    if (handles.Find<Instance>(Instance::liveHandle) != nullptr) return XR_ERROR_LIMIT_REACHED;
    // `script` and `enabled` are empty from here on. Later code has to ask the instance for the
    // configuration.
    auto created = std::make_shared<Instance>(std::move(script), std::move(enabled));
    // The folder is opened before the instance is registered. If that fails, `created` is the only
    // owner and the half-made instance disappears on return, so the application can try again.
    if (const char* folder = std::getenv("ES_XR_RUNTIME_OUT"); folder != nullptr && *folder != '\0') {
        try {
            created->Output().Open(folder);
        } catch (const std::runtime_error& e) {
            Log(LogLevel::Error, "xrCreateInstance", fmt::format("ES_XR_RUNTIME_OUT: {}", e.what()));
            TellChainedMessengers(*createInfo, e.what());
            return XR_ERROR_INITIALIZATION_FAILED;
        }
    }
    Log(LogLevel::Info, "xrCreateInstance",
        fmt::format("instance for \"{}\" with the control file {}", appName, created->GetScript().Source()));
    // The reference is taken before `created` is moved into the handle table. Moving the shared
    // pointer does not move the instance, so the reference stays good while the table holds it.
    Instance& live = *created;
    Instance::liveHandle = handles.Add(std::move(created));
    *instance = ToHandle<XrInstance>(Instance::liveHandle);
    // Both calls receive pointers into the instance, which are good only while it lives. Anyone
    // changing the teardown must see that they are withdrawn before the instance goes.
    SetForcedFailures(&live.Config());
    SetLogListener(&live);
    return XR_SUCCESS;
}

// A thin entry point: it resolves the handle, and DestroyInstance does the teardown.
XrResult api::xrDestroyInstance(XrInstance instance) {
    Instance* live = FindInstance(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    DestroyInstance(*live);
    return XR_SUCCESS;
}

XrResult api::xrGetInstanceProperties(XrInstance instance, XrInstanceProperties* properties) {
    if (FindInstance(instance) == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(properties, XR_TYPE_INSTANCE_PROPERTIES)) return XR_ERROR_VALIDATION_FAILURE;
    properties->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
    CopyName(properties->runtimeName, "Elevator Siege test runtime");
    return XR_SUCCESS;
}

// Returns one event per call. Events that can no longer be delivered are dropped on the way, so a
// single call may take several from the queue before it finds one or runs out.
XrResult api::xrPollEvent(XrInstance instance, XrEventDataBuffer* eventData) {
    Instance* live = FindInstance(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(eventData, XR_TYPE_EVENT_DATA_BUFFER)) return XR_ERROR_VALIDATION_FAILURE;
    Event event;
    while (live->Events().Pop(event)) {
        switch (event.type) {
            case XR_TYPE_EVENT_DATA_EVENTS_LOST: {
                XrEventDataEventsLost out{};
                out.type = XR_TYPE_EVENT_DATA_EVENTS_LOST;
                // For this event type the queue entry carries the number of lost events in its
                // `session` member, not a handle.
                out.lostEventCount = static_cast<uint32_t>(event.session);
                std::memcpy(eventData, &out, sizeof(out));
                return XR_SUCCESS;
            }
            case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED: {
                Session* session = HandleTable::Get().Find<Session>(event.session);
                // The session was destroyed after the event was queued. Here `continue` applies to
                // the while loop, so the next event is tried.
                if (session == nullptr) continue;
                XrEventDataSessionStateChanged out{};
                out.type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
                out.session = ToHandle<XrSession>(event.session);
                out.state = event.state;
                out.time = event.time;
                // The event structures are made to fit the buffer and start with the same members.
                // The copy therefore also replaces the buffer's type, by which the application
                // recognises the event, and sets its next pointer to null.
                std::memcpy(eventData, &out, sizeof(out));
                // The session learns that the application has now been given this state, which is
                // later than the moment it was queued. It comes after the copy, when the event is
                // certain to be delivered.
                session->OnStateDelivered(event.state);
                return XR_SUCCESS;
            }
            case XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED: {
                if (HandleTable::Get().Find<Session>(event.session) == nullptr) continue;
                XrEventDataInteractionProfileChanged out{};
                out.type = XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED;
                out.session = ToHandle<XrSession>(event.session);
                std::memcpy(eventData, &out, sizeof(out));
                return XR_SUCCESS;
            }
            // A type with no case here is discarded and not passed on half filled.
            default:
                continue;
        }
    }
    // A success code: an empty queue is the normal end of the application's polling loop.
    return XR_EVENT_UNAVAILABLE;
}

XrResult api::xrResultToString(XrInstance instance, XrResult value, char buffer[XR_MAX_RESULT_STRING_SIZE]) {
    if (FindInstance(instance) == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (buffer == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    const char* name = ResultName(value);
    // Codes without a name are sorted by sign, as OpenXR errors are negative. An unnamed 12345
    // becomes XR_UNKNOWN_SUCCESS_12345 and -12345 becomes XR_UNKNOWN_FAILURE_-12345, with the
    // minus sign kept.
    const std::string text = name != nullptr ? std::string(name)
                             : value >= 0    ? fmt::format("XR_UNKNOWN_SUCCESS_{}", static_cast<int>(value))
                                             : fmt::format("XR_UNKNOWN_FAILURE_{}", static_cast<int>(value));
    // The text is passed as an argument, not as the format, and snprintf cuts it to the buffer and
    // always ends it with a null.
    std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "%s", text.c_str());
    return XR_SUCCESS;
}

XrResult api::xrStructureTypeToString(XrInstance instance, XrStructureType value,
                                      char buffer[XR_MAX_STRUCTURE_NAME_SIZE]) {
    if (FindInstance(instance) == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (buffer == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    const char* name = StructureTypeName(value);
    const std::string text = name != nullptr
                                 ? std::string(name)
                                 : fmt::format("XR_UNKNOWN_STRUCTURE_TYPE_{}", static_cast<int>(value));
    // The buffer length is part of the API and is not passed by the caller, so the constant is
    // used; sizeof would give the size of a pointer here.
    std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "%s", text.c_str());
    return XR_SUCCESS;
}

XrResult api::xrGetSystem(XrInstance instance, const XrSystemGetInfo* getInfo, XrSystemId* systemId) {
    if (FindInstance(instance) == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(getInfo, XR_TYPE_SYSTEM_GET_INFO) || systemId == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    // A handheld display is a valid request that this runtime cannot meet. A value outside the two
    // known form factors is a wrong argument and gets a different error.
    switch (getInfo->formFactor) {
        case XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY:
            *systemId = kSystemId;
            return XR_SUCCESS;
        case XR_FORM_FACTOR_HANDHELD_DISPLAY:
            return XR_ERROR_FORM_FACTOR_UNSUPPORTED;
        default:
            return XR_ERROR_VALIDATION_FAILURE;
    }
}

// Only the value members are written; the caller's type and next stay as they are. The layer limit
// is the smallest that OpenXR allows, so an application that needs more is noticed in tests.
XrResult api::xrGetSystemProperties(XrInstance instance, XrSystemId systemId,
                                    XrSystemProperties* properties) {
    if (const XrResult r = CheckSystem(FindInstance(instance), systemId); r != XR_SUCCESS) return r;
    if (!Is(properties, XR_TYPE_SYSTEM_PROPERTIES)) return XR_ERROR_VALIDATION_FAILURE;
    properties->systemId = systemId;
    properties->vendorId = 0;
    CopyName(properties->systemName, "Elevator Siege test headset");
    properties->graphicsProperties.maxSwapchainImageWidth = kMaxImageSize;
    properties->graphicsProperties.maxSwapchainImageHeight = kMaxImageSize;
    properties->graphicsProperties.maxLayerCount = XR_MIN_COMPOSITION_LAYERS_SUPPORTED;
    properties->trackingProperties.orientationTracking = XR_TRUE;
    properties->trackingProperties.positionTracking = XR_TRUE;
    return XR_SUCCESS;
}

// The view configuration is checked even though the answer would be the same for all: a single
// mode, opaque.
XrResult api::xrEnumerateEnvironmentBlendModes(XrInstance instance, XrSystemId systemId,
                                               XrViewConfigurationType viewConfigurationType,
                                               uint32_t capacity, uint32_t* countOutput,
                                               XrEnvironmentBlendMode* modes) {
    if (const XrResult r = CheckSystem(FindInstance(instance), systemId); r != XR_SUCCESS) return r;
    if (viewConfigurationType != kViewConfiguration) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    return FillArray(capacity, countOutput, modes, 1, [](XrEnvironmentBlendMode& mode, uint32_t) {
        mode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
        return XR_SUCCESS;
    });
}

XrResult api::xrEnumerateViewConfigurations(XrInstance instance, XrSystemId systemId, uint32_t capacity,
                                            uint32_t* countOutput, XrViewConfigurationType* types) {
    if (const XrResult r = CheckSystem(FindInstance(instance), systemId); r != XR_SUCCESS) return r;
    return FillArray(capacity, countOutput, types, 1, [](XrViewConfigurationType& type, uint32_t) {
        type = kViewConfiguration;
        return XR_SUCCESS;
    });
}

XrResult api::xrGetViewConfigurationProperties(XrInstance instance, XrSystemId systemId,
                                               XrViewConfigurationType viewConfigurationType,
                                               XrViewConfigurationProperties* properties) {
    if (const XrResult r = CheckSystem(FindInstance(instance), systemId); r != XR_SUCCESS) return r;
    if (!Is(properties, XR_TYPE_VIEW_CONFIGURATION_PROPERTIES)) return XR_ERROR_VALIDATION_FAILURE;
    if (viewConfigurationType != kViewConfiguration) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    properties->viewConfigurationType = viewConfigurationType;
    properties->fovMutable = XR_FALSE;
    return XR_SUCCESS;
}

// Stereo, so there are two views. The index is ignored because both eyes get the same sizes: the
// recommended ones from the control file, the largest from the headset constants.
XrResult api::xrEnumerateViewConfigurationViews(XrInstance instance, XrSystemId systemId,
                                                XrViewConfigurationType viewConfigurationType,
                                                uint32_t capacity, uint32_t* countOutput,
                                                XrViewConfigurationView* views) {
    const Instance* live = FindInstance(instance);
    if (const XrResult r = CheckSystem(live, systemId); r != XR_SUCCESS) return r;
    if (viewConfigurationType != kViewConfiguration) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
    // `live` may be used without a test of its own, since CheckSystem has refused null.
    const ScriptConfig& config = live->Config();
    return FillArray(capacity, countOutput, views, 2, [&](XrViewConfigurationView& view, uint32_t) {
        if (view.type != XR_TYPE_VIEW_CONFIGURATION_VIEW) return XR_ERROR_VALIDATION_FAILURE;
        view.recommendedImageRectWidth = config.recommendedWidth;
        view.recommendedImageRectHeight = config.recommendedHeight;
        view.maxImageRectWidth = kMaxImageSize;
        view.maxImageRectHeight = kMaxImageSize;
        view.recommendedSwapchainSampleCount = 1;
        view.maxSwapchainSampleCount = 1;
        return XR_SUCCESS;
    });
}

XrResult api::xrStringToPath(XrInstance instance, const char* pathString, XrPath* path) {
    Instance* live = FindInstance(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (pathString == nullptr || path == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    // Reads at most XR_MAX_PATH_LENGTH characters, so a string without a null is not followed
    // further. A length equal to the limit means no null was found in time; the longest path that
    // passes is one character shorter.
    const size_t length = strnlen(pathString, XR_MAX_PATH_LENGTH);
    const std::string_view text(pathString, length);
    if (length == XR_MAX_PATH_LENGTH || !IsWellFormedPath(text)) return XR_ERROR_PATH_FORMAT_INVALID;
    *path = live->Paths().Intern(text);
    return XR_SUCCESS;
}

// An unknown path, XR_NULL_PATH for instance, is an error and does not give an empty string.
XrResult api::xrPathToString(XrInstance instance, XrPath path, uint32_t capacity, uint32_t* countOutput,
                             char* buffer) {
    const Instance* live = FindInstance(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    const std::string* text = live->Paths().Find(path);
    if (text == nullptr) return XR_ERROR_PATH_INVALID;
    return FillString(capacity, countOutput, buffer, *text);
}

XrResult api::xrGetOpenGLGraphicsRequirementsKHR(XrInstance instance, XrSystemId systemId,
                                                 XrGraphicsRequirementsOpenGLKHR* requirements) {
    Instance* live = FindInstance(instance);
    if (const XrResult r = CheckSystem(live, systemId); r != XR_SUCCESS) return r;
    if (!Is(requirements, XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR)) return XR_ERROR_VALIDATION_FAILURE;
    requirements->minApiVersionSupported = XR_MAKE_VERSION(3, 3, 0);
    requirements->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
    // OpenXR demands this query before a session with OpenGL is created. The flag remembers it,
    // and is set only when the query succeeds.
    live->graphicsRequirementsQueried = true;
    return XR_SUCCESS;
}

XrResult api::xrConvertTimespecTimeToTimeKHR(XrInstance instance, const struct timespec* timespecTime,
                                             XrTime* time) {
    if (FindInstance(instance) == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (timespecTime == nullptr || time == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    // The cast comes before the multiplication so that it is done in 64 bits even where time_t is
    // smaller. 2 seconds and 5 nanoseconds give 2000000005.
    const XrTime value = static_cast<XrTime>(timespecTime->tv_sec) * 1000000000 + timespecTime->tv_nsec;
    // OpenXR times are positive, so zero counts as invalid too. The output is written only after
    // this test.
    if (value <= 0) return XR_ERROR_TIME_INVALID;
    *time = value;
    return XR_SUCCESS;
}

XrResult api::xrConvertTimeToTimespecTimeKHR(XrInstance instance, XrTime time,
                                             struct timespec* timespecTime) {
    if (FindInstance(instance) == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (timespecTime == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    if (time <= 0) return XR_ERROR_TIME_INVALID;
    // The reverse split: 2000000005 gives 2 seconds and 5 nanoseconds. As `time` is positive here,
    // the remainder lies between 0 and 999999999, the range a timespec needs.
    timespecTime->tv_sec = static_cast<time_t>(time / 1000000000);
    timespecTime->tv_nsec = static_cast<long>(time % 1000000000);
    return XR_SUCCESS;
}

XrResult api::xrSetDebugUtilsObjectNameEXT(XrInstance instance,
                                           const XrDebugUtilsObjectNameInfoEXT* nameInfo) {
    if (FindInstance(instance) == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(nameInfo, XR_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT)) return XR_ERROR_VALIDATION_FAILURE;
    // Names only help a debugger; the runtime's records use handles.
    return XR_SUCCESS;
}

// The callback is required, which is why xrSubmitDebugUtilsMessageEXT can call it without a test.
// The handle table owns the messenger, and the instance lists its handle.
XrResult api::xrCreateDebugUtilsMessengerEXT(XrInstance instance,
                                             const XrDebugUtilsMessengerCreateInfoEXT* createInfo,
                                             XrDebugUtilsMessengerEXT* messenger) {
    Instance* live = FindInstance(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(createInfo, XR_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT) ||
        createInfo->userCallback == nullptr || messenger == nullptr)
        return XR_ERROR_VALIDATION_FAILURE;
    auto created = std::make_shared<DebugMessenger>();
    created->instance = live;
    created->severities = createInfo->messageSeverities;
    created->types = createInfo->messageTypes;
    created->callback = createInfo->userCallback;
    created->userData = createInfo->userData;
    const uint64_t handle = HandleTable::Get().Add(std::move(created));
    live->messengers.push_back(handle);
    *messenger = ToHandle<XrDebugUtilsMessengerEXT>(handle);
    return XR_SUCCESS;
}

XrResult api::xrDestroyDebugUtilsMessengerEXT(XrDebugUtilsMessengerEXT messenger) {
    HandleTable& handles = HandleTable::Get();
    const DebugMessenger* live = handles.Find<DebugMessenger>(messenger);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    // The handle leaves the instance's list first. Removing it from the table can free the
    // messenger, after which `live` could no longer lead to the instance.
    std::erase(live->instance->messengers, live->Handle());
    handles.Remove(live->Handle());
    return XR_SUCCESS;
}

XrResult api::xrSubmitDebugUtilsMessageEXT(XrInstance instance,
                                           XrDebugUtilsMessageSeverityFlagsEXT messageSeverity,
                                           XrDebugUtilsMessageTypeFlagsEXT messageTypes,
                                           const XrDebugUtilsMessengerCallbackDataEXT* callbackData) {
    const Instance* live = FindInstance(instance);
    if (live == nullptr) return XR_ERROR_HANDLE_INVALID;
    if (!Is(callbackData, XR_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT))
        return XR_ERROR_VALIDATION_FAILURE;
    // A messenger is called when it shares at least one severity bit and at least one type bit
    // with the message. One match alone is not enough. The callback's return value is ignored.
    for (const uint64_t handle : live->messengers) {
        const DebugMessenger* messenger = HandleTable::Get().Find<DebugMessenger>(handle);
        if (messenger != nullptr && (messenger->severities & messageSeverity) != 0 &&
            (messenger->types & messageTypes) != 0)
            messenger->callback(messageSeverity, messageTypes, callbackData, messenger->userData);
    }
    return XR_SUCCESS;
}

// The label is checked but not kept, so regions have no effect on the session.
XrResult api::xrSessionBeginDebugUtilsLabelRegionEXT(XrSession session,
                                                     const XrDebugUtilsLabelEXT* labelInfo) {
    if (HandleTable::Get().Find<Session>(session) == nullptr) return XR_ERROR_HANDLE_INVALID;
    return Is(labelInfo, XR_TYPE_DEBUG_UTILS_LABEL_EXT) ? XR_SUCCESS : XR_ERROR_VALIDATION_FAILURE;
}

// Since no regions are counted, an end without a matching begin succeeds as well.
XrResult api::xrSessionEndDebugUtilsLabelRegionEXT(XrSession session) {
    return HandleTable::Get().Find<Session>(session) != nullptr ? XR_SUCCESS : XR_ERROR_HANDLE_INVALID;
}

XrResult api::xrSessionInsertDebugUtilsLabelEXT(XrSession session, const XrDebugUtilsLabelEXT* labelInfo) {
    if (HandleTable::Get().Find<Session>(session) == nullptr) return XR_ERROR_HANDLE_INVALID;
    return Is(labelInfo, XR_TYPE_DEBUG_UTILS_LABEL_EXT) ? XR_SUCCESS : XR_ERROR_VALIDATION_FAILURE;
}

}  // namespace xr_runtime
