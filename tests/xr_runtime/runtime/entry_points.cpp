/*
 * Routes the runtime's functions through one wrapper template and hands out the wrappers'
 * addresses, not those of the implementations. The loader enters at
 * xrNegotiateLoaderRuntimeInterface and gets the wrapped xrGetInstanceProcAddr, which looks names
 * up in kEntries. That table also points at each wrapper's forced result, which SetForcedFailures
 * writes and the wrapper reads. One mutex covers the wrapped calls, and a thread-local pointer to
 * the current lock lets SleepUnlocked open it from inside a call.
 */
#include "entry_points.h"

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>

#include "api.h"
#include "gl_binding.h"
#include "handle_table.h"
#include "instance.h"
#include "loader_interface.h"
#include "runtime_log.h"
#include "script.h"

namespace xr_runtime {
namespace {

// Recursive, so a wrapped call made from inside another on the same thread locks again instead of
// deadlocking.
std::recursive_mutex g_Mutex;
// The lock of this thread's innermost wrapped call, or null outside one. It points into that
// call's stack frame.
thread_local std::unique_lock<std::recursive_mutex>* t_Lock = nullptr;

template <auto Fn>
struct Guarded;

// Takes the parameter list from Fn itself, so Call has the same signature and can stand in for it
// behind a cast pointer. Each Fn gives its own class and so its own `forced`.
template <class... Args, XrResult (*Fn)(Args...)>
struct Guarded<Fn> {
    static inline XrResult forced = XR_SUCCESS;

    static XrResult Call(Args... args) {
        std::unique_lock lock(g_Mutex);
        // Kept and put back at the end, so that after a nested call the outer call's lock is the
        // current one again.
        std::unique_lock<std::recursive_mutex>* const outer = t_Lock;
        t_Lock = &lock;
        XrResult result = forced;
        // XR_SUCCESS means that nothing is forced. With another value the implementation does not
        // run, so the caller's output parameters stay untouched.
        if (result == XR_SUCCESS) {
            // bad_alloc derives from std::exception, so its handler has to come first; otherwise
            // lack of memory would be reported as a runtime failure.
            try {
                result = Fn(args...);
            } catch (const std::bad_alloc&) {
                result = XR_ERROR_OUT_OF_MEMORY;
            } catch (const std::exception& e) {
                Log(LogLevel::Error, "runtime", fmt::format("unexpected failure: {}", e.what()));
                result = XR_ERROR_RUNTIME_FAILURE;
            }
        }
        t_Lock = outer;
        return result;
    }
};

struct Entry {
    const char* name;
    // Null for a function that is available without enabling an extension.
    const char* extension;
    PFN_xrVoidFunction function;
    XrResult* forced;
};

#define ES_XR_ENTRY(name, extension)                                                          \
    Entry{#name, extension, reinterpret_cast<PFN_xrVoidFunction>(&Guarded<&api::name>::Call), \
          &Guarded<&api::name>::forced},
const Entry kEntries[] = {ES_XR_RUNTIME_FUNCTIONS(ES_XR_ENTRY)};
#undef ES_XR_ENTRY

const Entry* FindEntry(std::string_view name) {
    for (const Entry& entry : kEntries)
        if (name == entry.name) return &entry;
    return nullptr;
}

constexpr RuntimeExtension kExtensions[] = {
    {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_KHR_opengl_enable_SPEC_VERSION},
    {kEglEnableExtensionName, kEglEnableSpecVersion},
    {XR_EXT_DEBUG_UTILS_EXTENSION_NAME, XR_EXT_debug_utils_SPEC_VERSION},
    {XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME, XR_KHR_convert_timespec_time_SPEC_VERSION},
};

}  // namespace

bool IsRuntimeFunction(std::string_view name) {
    return FindEntry(name) != nullptr;
}

std::span<const RuntimeExtension> RuntimeExtensions() {
    return kExtensions;
}

void SetForcedFailures(const ScriptConfig* config) {
    // Everything is disarmed first, so a failure from an earlier config does not linger when the
    // new one leaves that function out.
    for (const Entry& entry : kEntries)
        *entry.forced = XR_SUCCESS;
    if (config == nullptr) return;
    // A name that is not in the table is skipped.
    for (const auto& [name, result] : config->failures)
        if (const Entry* entry = FindEntry(name)) *entry->forced = result;
}

void SleepUnlocked(int64_t nanoseconds) {
    if (nanoseconds <= 0) return;
    // Gives up one level of the recursive mutex, so other threads get in only when this call is
    // not nested in another. Outside a wrapped call this is a plain sleep.
    if (t_Lock != nullptr) t_Lock->unlock();
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
    // Other threads' calls may have run during the sleep, so state read before it must be read
    // again.
    if (t_Lock != nullptr) t_Lock->lock();
}

XrResult api::xrGetInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function) {
    if (name == nullptr || function == nullptr) return XR_ERROR_VALIDATION_FAILURE;
    *function = nullptr;
    // The output is already null, so each error return below leaves null there and not a stale
    // pointer.
    const Entry* entry = FindEntry(name);
    // Without an instance only the three functions usable before one exists are given out. Another
    // name gets XR_ERROR_HANDLE_INVALID even if the table has it.
    if (instance == XR_NULL_HANDLE) {
        const std::string_view n(name);
        if (n != "xrEnumerateInstanceExtensionProperties" && n != "xrEnumerateApiLayerProperties" &&
            n != "xrCreateInstance")
            return XR_ERROR_HANDLE_INVALID;
        if (entry == nullptr) return XR_ERROR_FUNCTION_UNSUPPORTED;
        *function = entry->function;
        return XR_SUCCESS;
    }
    const Instance* owner = HandleTable::Get().Find<Instance>(instance);
    if (owner == nullptr) return XR_ERROR_HANDLE_INVALID;
    // A function of an extension this instance did not enable gets the same answer as an unknown
    // name.
    if (entry == nullptr || (entry->extension != nullptr && !owner->HasExtension(entry->extension)))
        return XR_ERROR_FUNCTION_UNSUPPORTED;
    *function = entry->function;
    return XR_SUCCESS;
}

}  // namespace xr_runtime

// The loader's way in. It offers a range of interface and API versions; the
// runtime speaks interface 1 and API 1.0.
extern "C" __attribute__((visibility("default"))) XrResult xrNegotiateLoaderRuntimeInterface(
    const XrNegotiateLoaderInfo* loaderInfo, XrNegotiateRuntimeRequest* runtimeRequest) {
    if (loaderInfo == nullptr || runtimeRequest == nullptr ||
        loaderInfo->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
        loaderInfo->structVersion != XR_LOADER_INFO_STRUCT_VERSION ||
        loaderInfo->structSize != sizeof(XrNegotiateLoaderInfo) ||
        runtimeRequest->structType != XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST ||
        runtimeRequest->structVersion != XR_RUNTIME_INFO_STRUCT_VERSION ||
        runtimeRequest->structSize != sizeof(XrNegotiateRuntimeRequest))
        return XR_ERROR_INITIALIZATION_FAILED;
    // The offered range only has to contain the runtime's version: 1 to 3 passes, 2 to 3 does not.
    if (loaderInfo->minInterfaceVersion > XR_CURRENT_LOADER_RUNTIME_VERSION ||
        loaderInfo->maxInterfaceVersion < XR_CURRENT_LOADER_RUNTIME_VERSION)
        return XR_ERROR_INITIALIZATION_FAILED;
    // Only major numbers count: 1.0 to 1.1 passes, a range starting at 2.0 fails.
    if (XR_VERSION_MAJOR(loaderInfo->minApiVersion) > 1 || XR_VERSION_MAJOR(loaderInfo->maxApiVersion) < 1)
        return XR_ERROR_INITIALIZATION_FAILED;
    runtimeRequest->runtimeInterfaceVersion = XR_CURRENT_LOADER_RUNTIME_VERSION;
    runtimeRequest->runtimeApiVersion = XR_CURRENT_API_VERSION;
    runtimeRequest->getInstanceProcAddr = reinterpret_cast<PFN_xrGetInstanceProcAddr>(
        &xr_runtime::Guarded<&xr_runtime::api::xrGetInstanceProcAddr>::Call);
    return XR_SUCCESS;
}
