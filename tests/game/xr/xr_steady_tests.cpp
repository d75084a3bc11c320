// The headset's share of a steady battle frame allocates nothing: waiting for
// and beginning the frame, syncing the controllers and locating them, both
// eyes drawn into the runtime's images and the frame ended. Counted by the
// tests' counting global operator new, which the runtime's library, opened
// by the loader, shares: what the runtime allocates itself is left out (any
// allocation with the runtime's code on its call stack), so the count is the
// game's side of the API and the loader's.
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench/battle_rig.h"
#include "bench/headset_rig.h"
#include "platform/core/scene.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/render_picture.h"

namespace {

// Where the runtime's library lies in memory, once it is loaded.
std::uintptr_t g_RuntimeBegin = 0, g_RuntimeEnd = 0;

int NoteRuntime(dl_phdr_info* info, std::size_t, void*) {
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libes_xr_runtime.so")) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        if (g_RuntimeBegin == 0 || begin < g_RuntimeBegin) g_RuntimeBegin = begin;
        if (begin + segment.p_memsz > g_RuntimeEnd) g_RuntimeEnd = begin + segment.p_memsz;
    }
    return 1;
}

bool FromTheRuntime() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        const auto at = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (at >= g_RuntimeBegin && at < g_RuntimeEnd) return true;
    }
    return false;
}

TEST(SteadyHeadsetFrame, DrawingTheBattleInBothEyesAllocatesNothing) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    std::string problem;
    platform::RenderSystem* renderer = test_render::Renderer(&problem);
    ASSERT_NE(renderer, nullptr) << "no off-screen GL: " << problem;
    BattleRig rig;
    rig.Field(12);
    HeadsetRig headset;
    ASSERT_TRUE(headset.Open(*renderer, 320, 360, problem)) << problem;
    dl_iterate_phdr(&NoteRuntime, nullptr);
    ASSERT_LT(g_RuntimeBegin, g_RuntimeEnd) << "the runtime's library is not loaded";
    const auto frames = [&](int count, int every = 1) {
        for (int i = 0; i < count; ++i) {
            rig.Step();
            if (i % every == 0) headset.Frame(*rig.GetEngine().ActiveScene());
        }
    };
    // As the window's steady test warms up: three walk-ins with every fourth
    // frame shown, then one whole before the frames that count.
    for (int i = 0; i < 4; ++i) {
        frames(BattleRig::c_RewindFrames, i < 3 ? 4 : 1);
        rig.Rewind();
    }
    frames(2);

    // backtrace loads what it needs on its first call.
    FromTheRuntime();
    const std::uint64_t shownBefore = headset.Session().GetStats().framesShown;
    SetAllocationFilter(&FromTheRuntime);
    const long before = AllocationCount();
    frames(60);
    const long allocations = AllocationCount() - before;
    SetAllocationFilter(nullptr);
    EXPECT_EQ(allocations, 0) << "heap allocations in 60 battle frames in the headset";
    EXPECT_EQ(headset.Session().GetStats().framesShown - shownBefore, 60u);
    EXPECT_GT(headset.Triangles(1), 1000) << "the battle was not drawn";
}

}  // namespace
