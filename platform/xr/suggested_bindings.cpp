/*
 * Keeps the input paths of each known controller as compile-time tables and hands them out as one
 * read-only span. The path arrays, the profile rows and the string literals all have static
 * storage, so the views inside a row, and the returned span itself, stay valid for the whole run.
 */
#include "platform/xr/suggested_bindings.h"

namespace platform {
namespace {

constexpr std::string_view c_SimpleSelect[] = {"/input/select/click"};
constexpr std::string_view c_SimpleMenu[] = {"/input/menu/click"};

constexpr std::string_view c_IndexSelect[] = {"/input/trigger/click"};
constexpr std::string_view c_IndexSwipe[] = {"/input/thumbstick"};
constexpr std::string_view c_IndexMenu[] = {"/input/b/click"};

constexpr std::string_view c_ViveSelect[] = {"/input/trigger/click", "/input/trackpad/click"};
constexpr std::string_view c_ViveSwipe[] = {"/input/trackpad"};
constexpr std::string_view c_ViveMenu[] = {"/input/menu/click"};

// The trigger is named by its analogue value here, where the Index and Vive profiles name a click.
constexpr std::string_view c_MotionSelect[] = {"/input/trigger/value", "/input/trackpad/click"};
constexpr std::string_view c_MotionSwipe[] = {"/input/thumbstick", "/input/trackpad"};
constexpr std::string_view c_MotionMenu[] = {"/input/menu/click"};

// clang-format off
//                 profile                                            select          swipe          menu
constexpr SuggestedProfile c_Profiles[] = {
    {"/interaction_profiles/khr/simple_controller",          c_SimpleSelect, {},            c_SimpleMenu},
    {"/interaction_profiles/valve/index_controller",         c_IndexSelect,  c_IndexSwipe,  c_IndexMenu},
    {"/interaction_profiles/htc/vive_controller",            c_ViveSelect,   c_ViveSwipe,   c_ViveMenu},
    {"/interaction_profiles/microsoft/motion_controller",    c_MotionSelect, c_MotionSwipe, c_MotionMenu},
};
// clang-format on

}  // namespace

// The span takes its length from c_Profiles, so a row added to the table reaches callers with no
// other change.
std::span<const SuggestedProfile> SuggestedProfiles() {
    return c_Profiles;
}

}  // namespace platform
