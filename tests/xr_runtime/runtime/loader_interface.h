// The loader-to-runtime negotiation interface, declared as the OpenXR loader
// documents it (the loader's own header that carries these is not installed
// with the development package of this release).
//
// The loader finds the runtime through its manifest, opens the library and
// calls xrNegotiateLoaderRuntimeInterface, the library's only exported symbol.
// The runtime answers with the interface version it speaks and its
// xrGetInstanceProcAddr; every other entry point is reached through that.
#pragma once

#include <openxr/openxr.h>

#include <cstddef>
#include <cstdint>

extern "C" {

enum XrLoaderInterfaceStructs {
    XR_LOADER_INTERFACE_STRUCT_UNINTIALIZED = 0,
    XR_LOADER_INTERFACE_STRUCT_LOADER_INFO,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST,
    XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_CREATE_INFO,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_NEXT_INFO,
};

#define XR_LOADER_INFO_STRUCT_VERSION 1
struct XrNegotiateLoaderInfo {
    XrLoaderInterfaceStructs structType;  // XR_LOADER_INTERFACE_STRUCT_LOADER_INFO
    uint32_t structVersion;               // XR_LOADER_INFO_STRUCT_VERSION
    size_t structSize;                    // sizeof(XrNegotiateLoaderInfo)
    uint32_t minInterfaceVersion;
    uint32_t maxInterfaceVersion;
    XrVersion minApiVersion;
    XrVersion maxApiVersion;
};

#define XR_RUNTIME_INFO_STRUCT_VERSION 1
#define XR_CURRENT_LOADER_RUNTIME_VERSION 1
struct XrNegotiateRuntimeRequest {
    XrLoaderInterfaceStructs structType;            // XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST
    uint32_t structVersion;                         // XR_RUNTIME_INFO_STRUCT_VERSION
    size_t structSize;                              // sizeof(XrNegotiateRuntimeRequest)
    uint32_t runtimeInterfaceVersion;               // filled by the runtime
    XrVersion runtimeApiVersion;                    // filled by the runtime
    PFN_xrGetInstanceProcAddr getInstanceProcAddr;  // filled by the runtime
};

}  // extern "C"
