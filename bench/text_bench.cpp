// Benchmarks of text layout: a line whose glyphs are in the atlas (every
// frame a text is laid out again costs this) and the first layout of a text,
// which rasterises its glyphs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/render/text/font_set.h"
#include "platform/render/text/glyph_atlas.h"
#include "platform/render/text/text_layouter.h"

namespace {

using namespace platform;

const FontSet& Fonts() {
    static const FontSet fonts;
    return fonts;
}

// 100 characters of Latin text; 45 of Japanese.
constexpr const char* c_Latin =
    "Floor 7 cleared: 12 enemies down, AK-47 upgraded to grade 3. Drop rate 20%, ammo 30/30, time 01:42.5";
constexpr const char* c_Japanese =
    "武器を作成しました。ロビーへ戻ってエレベーターで次の階へ向かいましょう。残り時間は一分です";

void LayoutWarm(benchmark::State& state, const char* text) {
    GlyphAtlas atlas;
    TextLayouter layouter(Fonts(), atlas);
    std::vector<GlyphQuad> quads;
    quads.reserve(128);
    TextStyle style;
    style.horizontal = HorizontalAlign::Center;
    layouter.Layout(text, false, style, quads);
    for (auto _ : state) {
        benchmark::DoNotOptimize(layouter.Layout(text, false, style, quads));
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = static_cast<double>(quads.size());
}

void BM_TextLayoutLatin(benchmark::State& state) {
    LayoutWarm(state, c_Latin);
}
BENCHMARK(BM_TextLayoutLatin)->Unit(benchmark::kMicrosecond);

void BM_TextLayoutJapanese(benchmark::State& state) {
    LayoutWarm(state, c_Japanese);
}
BENCHMARK(BM_TextLayoutJapanese)->Unit(benchmark::kMicrosecond);

// A fresh atlas every time: the Latin line's distinct glyphs rasterised and
// packed, then laid out.
void BM_TextLayoutFirstUse(benchmark::State& state) {
    std::vector<GlyphQuad> quads;
    TextStyle style;
    for (auto _ : state) {
        GlyphAtlas atlas;
        TextLayouter layouter(Fonts(), atlas);
        benchmark::DoNotOptimize(layouter.Layout(c_Latin, false, style, quads));
        state.counters["glyphs"] = static_cast<double>(atlas.GlyphCount());
    }
}
BENCHMARK(BM_TextLayoutFirstUse)->Unit(benchmark::kMicrosecond);

}  // namespace
