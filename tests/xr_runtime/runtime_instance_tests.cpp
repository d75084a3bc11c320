// The runtime as the loader sees it: negotiation and dispatch, enumerations,
// paths, and what the control file changes or refuses.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "runtime/loader_interface.h"
#include "xr_test_client.h"
#include "xr_test_structs.h"

namespace xr_runtime::test {
namespace {

// Exercises the runtime from below and from above: one test opens the shared library and plays the
// loader, while the others reach it through the linked OpenXR calls and XrTestClient. The client
// takes an optional JSON control file, whose settings shape what is offered and whose mistakes
// surface when the instance is created. Tables of cases feed the enumeration and bad-script tests.
// In the hand-made handshake, negotiation must succeed before its request structure gives a usable
// function lookup, and the library must stay open until the last call through it.
TEST(XrRuntimeLoaderTest, NegotiationAndProcAddressFollowTheLoaderInterface) {
    // RTLD_NOW resolves undefined symbols at once, so a missing one fails here with a message.
    // RTLD_LOCAL keeps the runtime's own symbols from resolving those of libraries loaded later.
    void* library = dlopen(ES_XR_RUNTIME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Negotiate = XrResult (*)(const XrNegotiateLoaderInfo*, XrNegotiateRuntimeRequest*);
    const auto negotiate = reinterpret_cast<Negotiate>(dlsym(library, "xrNegotiateLoaderRuntimeInterface"));
    ASSERT_NE(negotiate, nullptr);
    // dlsym also searches the library's dependencies, so this fails too if the runtime links to
    // something that exports the name.
    EXPECT_EQ(dlsym(library, "xrCreateInstance"), nullptr) << "the entry points must not be exported";

    XrNegotiateLoaderInfo loader{XR_LOADER_INTERFACE_STRUCT_LOADER_INFO,
                                 XR_LOADER_INFO_STRUCT_VERSION,
                                 sizeof(XrNegotiateLoaderInfo),
                                 1,
                                 1,
                                 XR_MAKE_VERSION(1, 0, 0),
                                 XR_MAKE_VERSION(1, 0, 0xffff)};
    // The two zeros and the null pointer are for the runtime to fill in, and the checks after the
    // successful call read them.
    XrNegotiateRuntimeRequest request{XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST,
                                      XR_RUNTIME_INFO_STRUCT_VERSION,
                                      sizeof(XrNegotiateRuntimeRequest),
                                      0,
                                      0,
                                      nullptr};
    // Each bad request is a copy of the good one changed in one respect, here a size one byte
    // short. The other asks for interface 2 as both minimum and maximum, which leaves no overlap
    // with version 1.
    XrNegotiateLoaderInfo badSize = loader;
    badSize.structSize -= 1;
    EXPECT_EQ(negotiate(&badSize, &request), XR_ERROR_INITIALIZATION_FAILED);
    XrNegotiateLoaderInfo laterInterface = loader;
    laterInterface.minInterfaceVersion = laterInterface.maxInterfaceVersion = 2;
    EXPECT_EQ(negotiate(&laterInterface, &request), XR_ERROR_INITIALIZATION_FAILED);
    ASSERT_EQ(negotiate(&loader, &request), XR_SUCCESS);
    EXPECT_EQ(request.runtimeInterfaceVersion, 1u);
    EXPECT_EQ(XR_VERSION_MAJOR(request.runtimeApiVersion), 1u);
    ASSERT_NE(request.getInstanceProcAddr, nullptr);

    PFN_xrVoidFunction function = nullptr;
    // Creating an instance has to work without one, so this name resolves on a null handle.
    // xrGetSystem does not, and its refusal must also clear the pointer left by the success before
    // it.
    EXPECT_EQ(request.getInstanceProcAddr(XR_NULL_HANDLE, "xrCreateInstance", &function), XR_SUCCESS);
    EXPECT_NE(function, nullptr);
    EXPECT_EQ(request.getInstanceProcAddr(XR_NULL_HANDLE, "xrGetSystem", &function), XR_ERROR_HANDLE_INVALID);
    EXPECT_EQ(function, nullptr);
    // No instance has this handle. The runtime has to look it up among those it knows, since the
    // value points at no real object.
    XrInstance madeUp = reinterpret_cast<XrInstance>(uint64_t{0x1234});
    EXPECT_EQ(request.getInstanceProcAddr(madeUp, "xrGetSystem", &function), XR_ERROR_HANDLE_INVALID);
    // Comes last, because getInstanceProcAddr points into the library.
    dlclose(library);
}

TEST(XrRuntimeLoaderTest, ExtensionFunctionsNeedTheirExtension) {
    XrTestClient client;
    ASSERT_EQ(client.CreateInstance({XR_KHR_OPENGL_ENABLE_EXTENSION_NAME}), XR_SUCCESS);
    auto props = Typed<XrInstanceProperties>(XR_TYPE_INSTANCE_PROPERTIES);
    ASSERT_EQ(xrGetInstanceProperties(client.Instance(), &props), XR_SUCCESS);
    // Shows that the loader picked this runtime and not another one installed on the machine.
    EXPECT_STREQ(props.runtimeName, "Elevator Siege test runtime");
    PFN_xrVoidFunction function = nullptr;
    // A function whose extension was not enabled gets the same answer as a name that does not
    // exist, and the pointer stays null.
    EXPECT_EQ(xrGetInstanceProcAddr(client.Instance(), "xrConvertTimeToTimespecTimeKHR", &function),
              XR_ERROR_FUNCTION_UNSUPPORTED);
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(xrGetInstanceProcAddr(client.Instance(), "xrGetOpenGLGraphicsRequirementsKHR", &function),
              XR_SUCCESS);
    EXPECT_NE(function, nullptr);
    EXPECT_EQ(xrGetInstanceProcAddr(client.Instance(), "xrNoSuchFunction", &function),
              XR_ERROR_FUNCTION_UNSUPPORTED);
}

// Every enumeration: a capacity of 0 asks for the count, a capacity one short
// is refused with the count still given, the exact capacity is filled.
TEST(XrRuntimeLoaderTest, EnumerationsFollowTheTwoCallIdiom) {
    XrTestClient client;
    // Some cases need a session and others just an instance. Both are made once here and captured
    // by reference in the lambdas, so they must outlive the table.
    client.StartSession();
    const XrInstance instance = client.Instance();
    const XrSystemId system = client.System();
    const XrSession session = client.Session();
    const XrPath path = client.Path("/user/hand/left");
    constexpr auto stereo = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    using Call = std::function<XrResult(uint32_t, uint32_t*)>;
    const struct {
        const char* name;
        // Hides the differing signatures behind capacity and count, so one loop can drive them
        // all.
        Call call;
        uint32_t count;
    } cases[] = {
        {"instance extensions",
         [&](uint32_t capacity, uint32_t* count) {
             // The type field is an input even on output structures, so every element gets it. At
             // capacity 0 the vector is empty, which is fine because a count query writes no
             // items.
             std::vector items(capacity, Typed<XrExtensionProperties>(XR_TYPE_EXTENSION_PROPERTIES));
             return xrEnumerateInstanceExtensionProperties(nullptr, capacity, count, items.data());
         },
         4},
        {"view configurations",
         [&](uint32_t capacity, uint32_t* count) {
             std::vector<XrViewConfigurationType> items(capacity);
             return xrEnumerateViewConfigurations(instance, system, capacity, count, items.data());
         },
         1},
        {"view configuration views",
         [&](uint32_t capacity, uint32_t* count) {
             std::vector items(capacity, Typed<XrViewConfigurationView>(XR_TYPE_VIEW_CONFIGURATION_VIEW));
             return xrEnumerateViewConfigurationViews(instance, system, stereo, capacity, count,
                                                      items.data());
         },
         2},
        {"blend modes",
         [&](uint32_t capacity, uint32_t* count) {
             std::vector<XrEnvironmentBlendMode> items(capacity);
             return xrEnumerateEnvironmentBlendModes(instance, system, stereo, capacity, count, items.data());
         },
         1},
        {"reference spaces",
         [&](uint32_t capacity, uint32_t* count) {
             std::vector<XrReferenceSpaceType> items(capacity);
             return xrEnumerateReferenceSpaces(session, capacity, count, items.data());
         },
         3},
        {"swapchain formats",
         [&](uint32_t capacity, uint32_t* count) {
             std::vector<int64_t> items(capacity);
             return xrEnumerateSwapchainFormats(session, capacity, count, items.data());
         },
         4},
        {"path string",
         [&](uint32_t capacity, uint32_t* count) {
             // Filled with a visible character, so that text left unwritten would spoil the
             // comparison. The expected count of 16 is the path's 15 characters and the
             // terminator.
             std::string text(capacity, '?');
             const XrResult result = xrPathToString(instance, path, capacity, count, text.data());
             if (result == XR_SUCCESS && capacity > 0) {
                 EXPECT_STREQ(text.c_str(), "/user/hand/left");
             }
             return result;
         },
         16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t count = 0;
        EXPECT_EQ(c.call(0, &count), XR_SUCCESS);
        EXPECT_EQ(count, c.count);
        // With a count of 1, one short would be 0, which is the count query and not a refusal.
        if (c.count > 1) {
            // Cleared so that the right value can only come from the refused call.
            count = 0;
            EXPECT_EQ(c.call(c.count - 1, &count), XR_ERROR_SIZE_INSUFFICIENT);
            EXPECT_EQ(count, c.count);
        }
        EXPECT_EQ(c.call(c.count, &count), XR_SUCCESS);
        // The count pointer is required even when no items are asked for.
        EXPECT_EQ(c.call(0, nullptr), XR_ERROR_VALIDATION_FAILURE);
    }
    // An output structure of the wrong type is refused.
    uint32_t count = 0;
    // The capacity is right, but the elements carry the type of a located view instead of a
    // configuration view.
    std::vector views(2, Typed<XrViewConfigurationView>(XR_TYPE_VIEW));
    EXPECT_EQ(xrEnumerateViewConfigurationViews(instance, system, stereo, 2, &count, views.data()),
              XR_ERROR_VALIDATION_FAILURE);
}

TEST(XrRuntimeLoaderTest, PathsAreAtomsOfWellFormedStrings) {
    XrTestClient client;
    ASSERT_EQ(client.CreateInstance(), XR_SUCCESS);
    EXPECT_EQ(client.Path("/user/hand/right"), client.Path("/user/hand/right"));
    EXPECT_NE(client.Path("/user/hand/right"), client.Path("/user/hand/left"));
    // In turn: empty, no leading slash, a trailing slash, an empty part, a capital, a space, and a
    // part made of dots.
    for (const char* bad :
         {"", "user/hand", "/user/", "/user//hand", "/User/hand", "/user/ha nd", "/user/../x"}) {
        XrPath path = XR_NULL_PATH;
        EXPECT_EQ(xrStringToPath(client.Instance(), bad, &path), XR_ERROR_PATH_FORMAT_INVALID) << bad;
    }
    uint32_t count = 0;
    // Asking for the size does not skip the check on the path: an unknown value is an error even
    // with no buffer.
    EXPECT_EQ(xrPathToString(client.Instance(), XrPath{987654}, 0, &count, nullptr), XR_ERROR_PATH_INVALID);
}

TEST(XrRuntimeScriptTest, ConfigShapesWhatTheRuntimeOffers) {
    XrTestClient client(R"({"config": {
        "recommended_size": [800, 900], "refresh_rate": 90, "realtime": true,
        "extensions": ["XR_KHR_opengl_enable", "XR_MNDX_egl_enable"],
        "fail": {"xrCreateReferenceSpace": "XR_ERROR_REFERENCE_SPACE_UNSUPPORTED"}}})");
    // The loader adds the debug utilities it implements itself.
    uint32_t count = 0;
    // Has room for more than the two configured extensions, because of what the loader adds. The
    // count then says how many entries are real.
    std::vector extensions(8, Typed<XrExtensionProperties>(XR_TYPE_EXTENSION_PROPERTIES));
    ASSERT_EQ(xrEnumerateInstanceExtensionProperties(nullptr, 8, &count, extensions.data()), XR_SUCCESS);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i)
        names.emplace_back(extensions[i].extensionName);
    EXPECT_THAT(names, testing::IsSupersetOf(
                           {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_MNDX_EGL_ENABLE_EXTENSION_NAME}));
    EXPECT_THAT(names, testing::Not(testing::Contains(XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME)));
    // One missing extension refuses the whole request although the other is offered. StartSession
    // can still go on to a working instance afterwards.
    EXPECT_EQ(client.CreateInstance(
                  {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME}),
              XR_ERROR_EXTENSION_NOT_PRESENT);
    client.StartSession();
    std::vector views(2, Typed<XrViewConfigurationView>(XR_TYPE_VIEW_CONFIGURATION_VIEW));
    ASSERT_EQ(
        xrEnumerateViewConfigurationViews(client.Instance(), client.System(),
                                          XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 2, &count, views.data()),
        XR_SUCCESS);
    EXPECT_EQ(views[1].recommendedImageRectWidth, 800u);
    EXPECT_EQ(views[1].recommendedImageRectHeight, 900u);
    client.Begin();
    // Paced: frames come no faster than the display's period.
    const auto start = std::chrono::steady_clock::now();
    // The 90 Hz period is 1000000000 / 90 = 11111111.1 ns, cut to whole nanoseconds.
    EXPECT_EQ(client.Frame().predictedDisplayPeriod, 11111111);
    for (int i = 0; i < 4; ++i) client.Frame();
    // Five frames span four periods, about 44 ms, even if the first comes at once. The bound of 33
    // ms is just under three periods, which leaves one to spare.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(33));
    // The request is a well-formed one for a local space, so the configured failure is what
    // refuses it.
    auto info = Typed<XrReferenceSpaceCreateInfo>(XR_TYPE_REFERENCE_SPACE_CREATE_INFO);
    info.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
    info.poseInReferenceSpace.orientation.w = 1.0f;
    XrSpace space = XR_NULL_HANDLE;
    EXPECT_EQ(xrCreateReferenceSpace(client.Session(), &info, &space), XR_ERROR_REFERENCE_SPACE_UNSUPPORTED);
}

// A bad control file fails xrCreateInstance and the log says where.
TEST(XrRuntimeScriptTest, BadControlFilesAreRefusedWithTheirPlace) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"timeline\": [\n  {\"frame\": 1,}\n]}", "script.json:2:15: not valid JSON"},
        {R"({"config": {"refresh_rate": 0}})", "config.refresh_rate: expected a number from 1 to 1000"},
        {R"({"config": {"fov": {"left": [0.5, -0.5, 0.8, -0.8]}}})",
         "config.fov.left: the left angle must be less"},
        {R"({"config": {"fail": {"xrNoSuchCall": "XR_ERROR_RUNTIME_FAILURE"}}})",
         "config.fail.xrNoSuchCall: not a function of this runtime"},
        {R"({"config": {"fail": {"xrCreateSession": "XR_SUCCESS"}}})",
         "\"XR_SUCCESS\" is not an error result"},
        {R"({"config": {"extensions": ["XR_KHR_vulkan_enable"]}})", "is not an extension of this runtime"},
        {R"({"timeline": [{"frame": 5}, {"frame": 2}]})", "timeline[1].frame: frame 2 comes after frame 5"},
        {R"({"timeline": [{"frame": 1, "right": {"selct": true}}]})", "timeline[0].right.selct: unknown key"},
        {R"({"timeline": [{"frame": 1, "left": {"thumbstick": [2, 0]}}]})",
         "timeline[0].left.thumbstick[0]: expected a number from -1 to 1"},
        {R"({"timeline": [{"frame": 1, "head": {"orientation": [0, 0, 0, 0]}}]})",
         "timeline[0].head.orientation: expected a unit quaternion"},
        {R"({"timeline": [{"frame": 1, "session": "pause"}]})",
         "timeline[0].session: unknown session request"},
        {R"({"timeline": [{"session": "exit_request"}]})", "timeline[0]: missing \"frame\""},
        {R"([1, 2])", "the document: expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XrTestClient client(c.text);
        // The refusal comes here, with the same code for every row, so the log is what tells the
        // causes apart.
        EXPECT_EQ(client.CreateInstance(), XR_ERROR_INITIALIZATION_FAILED);
        EXPECT_NE(ReadText(client.Out() / "runtime.log").find(c.message), std::string::npos)
            << ReadText(client.Out() / "runtime.log");
    }
}

}  // namespace
}  // namespace xr_runtime::test
