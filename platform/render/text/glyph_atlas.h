// The glyph atlas: one 8-bit coverage bitmap (an R8 texture for the
// renderer) that glyphs are packed into as text first needs them.
//
// Glyphs are keyed by face, glyph index, pixel size and synthetic bold, and
// placed by skyline bottom-left packing with a one-pixel empty border, so
// linear filtering (without mipmaps) never picks up a neighbour. A glyph is
// rasterised once; afterwards it is only looked up.
//
// Uploading: ChangeCount() grows with every change to the pixels or the
// size. A renderer keeps the count it last uploaded and, when it differs,
// takes TakeDirtyRect() (the region changed since the last take; all of the
// bitmap after a resize or a start-over) and uploads that region with the
// unpack row length set to Width(), or the whole bitmap when its texture is
// new or Width() or Height() changed.
//
// Running out of room: the bitmap doubles in width and height, keeping every
// glyph where it was, until it would pass the size limit; then it starts
// over, empty, and the glyph that did not fit is the first placed. Both
// change the atlas's Epoch(): texture coordinates are fractions of the atlas
// size, so every layout made under an older epoch is stale and must be laid
// out again before it is drawn (TextLayoutInfo records the epoch a layout
// was made under). Only a start-over changes Generation(), which is all that
// pixel placements (Entry) depend on.
//
// Row 0 of Pixels() is the first row of the texture (texture coordinate
// v = 0).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/text/font_set.h"

namespace platform {

class GlyphAtlas {
public:
    static constexpr int c_DefaultInitialSize = 512;
    static constexpr int c_DefaultMaxSize = 2048;
    static constexpr int c_SizeLimit = 8192;
    static constexpr int c_Padding = 1;

    struct Key {
        FontFace face = FontFace::Box;
        bool syntheticBold = false;
        std::uint16_t pixelSize = 0;
        std::uint32_t glyph = 0;
        bool operator==(const Key&) const = default;
    };

    // A placed glyph: its rectangle in atlas pixels (empty for a blank glyph
    // such as a space) and its placement and advance in pixels.
    struct Entry {
        std::uint16_t x = 0, y = 0, width = 0, height = 0;
        std::int16_t left = 0, top = 0;
        float advance = 0;
    };

    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool Empty() const { return width <= 0 || height <= 0; }
    };

    // Sizes are rounded up to powers of two from 16 to c_SizeLimit; the limit
    // is at least the starting size.
    explicit GlyphAtlas(int initialSize = c_DefaultInitialSize, int maxSize = c_DefaultMaxSize);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int MaxSize() const { return m_MaxSize; }
    const std::uint8_t* Pixels() const { return m_Pixels.data(); }
    std::size_t GlyphCount() const { return m_Entries.size(); }

    std::uint64_t ChangeCount() const { return m_ChangeCount; }
    std::uint64_t Epoch() const { return m_Epoch; }
    std::uint64_t Generation() const { return m_Generation; }

    // The region changed since the last call (empty when none); the next call
    // starts from nothing.
    Rect TakeDirtyRect();
    const Rect& DirtyRect() const { return m_Dirty; }

    // The glyph under `key`, or null when it is not in the atlas.
    const Entry* Find(const Key& key) const;
    // Places `image` under `key` (replacing nothing: a key already present
    // returns its entry). Grows when full, then starts over if `mayStartOver`;
    // null when the glyph still finds no room (always when it is larger than
    // the atlas can ever be). The pointer is valid until the next Add.
    const Entry* Add(const Key& key, const GlyphImage& image, bool mayStartOver = true);

    // Empties the atlas at its present size (a new generation and epoch).
    void Clear();

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct SkylineNode {
        int x = 0, y = 0, width = 0;
    };

    bool Place(int width, int height, int& x, int& y);
    bool Grow();
    void MarkDirty(const Rect& rect);

    int m_Width = 0;
    int m_Height = 0;
    int m_MaxSize = 0;
    std::vector<std::uint8_t> m_Pixels;
    std::vector<SkylineNode> m_Skyline;
    std::unordered_map<Key, Entry, KeyHash> m_Entries;
    Rect m_Dirty;
    std::uint64_t m_ChangeCount = 0;
    std::uint64_t m_Epoch = 0;
    std::uint64_t m_Generation = 0;
};

}  // namespace platform
