/*
 * Packs coverage images into one square bitmap and remembers where each went. Add looks the key
 * up, asks Place for a position on the skyline, enlarges or empties the bitmap through Grow and
 * Clear until there is one, then copies the pixels and records the entry. Bitmap, skyline and
 * entries describe one state and must change together. Changes to pixels or size also extend the
 * dirty rectangle and raise the change count, which is how an uploader notices them.
 */
#include "platform/render/text/glyph_atlas.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "platform/core/log.h"

namespace platform {
namespace {

constexpr int c_MinSize = 16;

// Clamping comes first because a negative size cast to unsigned would be too large for bit_ceil,
// whose behaviour is then undefined. 600 gives 1024 and 0 gives 16; c_SizeLimit is itself a power
// of two, so no result passes it.
int PowerOfTwoAtLeast(int size) {
    const int clamped = std::clamp(size, c_MinSize, GlyphAtlas::c_SizeLimit);
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(clamped)));
}

}  // namespace

std::size_t GlyphAtlas::KeyHash::operator()(const Key& key) const {
    // The fields take separate bits (glyph 0-31, pixel size 32-47, face 48-55, bold 56), so
    // different keys differ before mixing.
    std::uint64_t v = key.glyph;
    v |= static_cast<std::uint64_t>(key.pixelSize) << 32;
    v |= static_cast<std::uint64_t>(key.face) << 48;
    v |= static_cast<std::uint64_t>(key.syntheticBold) << 56;
    // A multiplicative mix so nearby glyph indices spread over the buckets.
    v ^= v >> 31;
    v *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(v ^ (v >> 29));
}

GlyphAtlas::GlyphAtlas(int initialSize, int maxSize) {
    m_Width = m_Height = PowerOfTwoAtLeast(initialSize);
    m_MaxSize = std::max(m_Width, PowerOfTwoAtLeast(maxSize));
    m_Pixels.assign(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height), 0);
    m_Skyline.push_back({0, 0, m_Width});
    m_Dirty = {0, 0, m_Width, m_Height};
    // Starting at 1 makes a renderer that holds 0 upload the blank bitmap.
    m_ChangeCount = 1;
}

GlyphAtlas::Rect GlyphAtlas::TakeDirtyRect() {
    const Rect dirty = m_Dirty;
    m_Dirty = {};
    return dirty;
}

const GlyphAtlas::Entry* GlyphAtlas::Find(const Key& key) const {
    const auto it = m_Entries.find(key);
    return it == m_Entries.end() ? nullptr : &it->second;
}

const GlyphAtlas::Entry* GlyphAtlas::Add(const Key& key, const GlyphImage& image, bool mayStartOver) {
    if (const Entry* existing = Find(key)) return existing;

    Entry entry;
    entry.left = static_cast<std::int16_t>(image.left);
    entry.top = static_cast<std::int16_t>(image.top);
    entry.advance = image.advance;
    // A blank glyph is stored with an empty rectangle so that later lookups find its advance;
    // pixels and skyline stay untouched.
    if (image.width <= 0 || image.height <= 0) return &m_Entries.emplace(key, entry).first->second;

    const int width = image.width + c_Padding;
    const int height = image.height + c_Padding;
    // Tested before the loop, which could otherwise grow and empty the atlas for nothing. Padding
    // counts: with a limit of 2048, an image 2048 wide needs 2049 and is refused.
    if (width > m_MaxSize || height > m_MaxSize) return nullptr;

    int x = 0, y = 0;
    while (!Place(width, height, x, y)) {
        if (Grow()) continue;
        // Emptying an atlas without entries would gain nothing, so this test also keeps the loop
        // finite.
        if (!mayStartOver || m_Entries.empty()) return nullptr;
        Log::Info(fmt::format("text: glyph atlas full at {}x{} with {} glyphs; starting over", m_Width,
                              m_Height, m_Entries.size()));
        Clear();
    }

    // The offsets need m_Width as it is after the loop, since Grow changes the row length. The
    // padding is not written: it is already zero.
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(&m_Pixels[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(m_Width) +
                              static_cast<std::size_t>(x)],
                    &image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width)],
                    static_cast<std::size_t>(image.width));
    }
    MarkDirty({x, y, image.width, image.height});
    ++m_ChangeCount;

    entry.x = static_cast<std::uint16_t>(x);
    entry.y = static_cast<std::uint16_t>(y);
    entry.width = static_cast<std::uint16_t>(image.width);
    entry.height = static_cast<std::uint16_t>(image.height);
    return &m_Entries.emplace(key, entry).first->second;
}

void GlyphAtlas::Clear() {
    // Add relies on zeroed padding, so old pixels must not survive.
    std::fill(m_Pixels.begin(), m_Pixels.end(), 0);
    m_Skyline.assign(1, {0, 0, m_Width});
    m_Entries.clear();
    m_Dirty = {0, 0, m_Width, m_Height};
    ++m_ChangeCount;
    ++m_Epoch;
    ++m_Generation;
}

// Skyline bottom-left: the rectangle goes where its bottom edge would be
// lowest (smallest y in the atlas), resting on the highest skyline segment
// under it; ties go to the narrower segment, which wastes less.
bool GlyphAtlas::Place(int width, int height, int& outX, int& outY) {
    int bestIndex = -1;
    int bestBottom = 0;
    int bestWidth = 0;
    int bestY = 0;
    // Segments run from 0 to m_Width in order, without gaps. Once one starts too far right, so do
    // the rest, and the inner loop uses up the width before the segments.
    for (std::size_t i = 0; i < m_Skyline.size(); ++i) {
        const int x = m_Skyline[i].x;
        if (x + width > m_Width) break;
        int y = 0;
        int remaining = width;
        bool fits = true;
        for (std::size_t j = i; remaining > 0; ++j) {
            y = std::max(y, m_Skyline[j].y);
            if (y + height > m_Height) {
                fits = false;
                break;
            }
            remaining -= m_Skyline[j].width;
        }
        if (!fits) continue;
        const int bottom = y + height;
        if (bestIndex < 0 || bottom < bestBottom ||
            (bottom == bestBottom && m_Skyline[i].width < bestWidth)) {
            bestIndex = static_cast<int>(i);
            bestBottom = bottom;
            bestWidth = m_Skyline[i].width;
            bestY = y;
        }
    }
    if (bestIndex < 0) return false;

    const auto index = static_cast<std::size_t>(bestIndex);
    outX = m_Skyline[index].x;
    outY = bestY;
    // On an empty skyline 512 wide, an 11x21 rectangle adds {0, 21, 11} and the trim leaves {11,
    // 0, 501}. A 9x16 one next would end at 37 on the first segment but at 16 on the second, so it
    // goes to x = 11.
    m_Skyline.insert(m_Skyline.begin() + bestIndex, SkylineNode{outX, bestBottom, width});
    // Trim the segments the new one now covers.
    for (std::size_t i = index + 1; i < m_Skyline.size();) {
        const int coveredTo = m_Skyline[i - 1].x + m_Skyline[i - 1].width;
        if (m_Skyline[i].x >= coveredTo) break;
        const int overlap = coveredTo - m_Skyline[i].x;
        if (overlap >= m_Skyline[i].width) {
            m_Skyline.erase(m_Skyline.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        m_Skyline[i].x += overlap;
        m_Skyline[i].width -= overlap;
        break;
    }
    // Join neighbours at one height.
    for (std::size_t i = 1; i < m_Skyline.size();) {
        if (m_Skyline[i - 1].y == m_Skyline[i].y) {
            m_Skyline[i - 1].width += m_Skyline[i].width;
            m_Skyline.erase(m_Skyline.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return true;
}

bool GlyphAtlas::Grow() {
    if (m_Width >= m_MaxSize && m_Height >= m_MaxSize) return false;
    const int width = std::min(m_Width * 2, m_MaxSize);
    const int height = std::min(m_Height * 2, m_MaxSize);
    // Copied row by row because the row length changes: from 512 to 1024, row 1 moves from byte
    // 512 to byte 1024.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < m_Height; ++row)
        std::memcpy(&pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)],
                    &m_Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_Width)],
                    static_cast<std::size_t>(m_Width));
    if (width > m_Width) {
        // The new columns are free from row 0 down. Added height needs no skyline change, as Place
        // checks m_Height itself.
        if (m_Skyline.back().y == 0)
            m_Skyline.back().width += width - m_Width;
        else
            m_Skyline.push_back({m_Width, 0, width - m_Width});
    }
    m_Pixels = std::move(pixels);
    m_Width = width;
    m_Height = height;
    m_Dirty = {0, 0, m_Width, m_Height};
    ++m_ChangeCount;
    // Entries keep their pixel positions, so the generation stays.
    ++m_Epoch;
    return true;
}

void GlyphAtlas::MarkDirty(const Rect& rect) {
    if (m_Dirty.Empty()) {
        m_Dirty = rect;
        return;
    }
    // The union may cover unchanged pixels: {0, 0, 10, 10} and {30, 5, 8, 8} give {0, 0, 38, 13}.
    const int left = std::min(m_Dirty.x, rect.x);
    const int top = std::min(m_Dirty.y, rect.y);
    const int right = std::max(m_Dirty.x + m_Dirty.width, rect.x + rect.width);
    const int bottom = std::max(m_Dirty.y + m_Dirty.height, rect.y + rect.height);
    m_Dirty = {left, top, right - left, bottom - top};
}

}  // namespace platform
