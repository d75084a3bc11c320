// Pictures of what the renderer draws, for a video: a render texture of the
// picture's size to draw into, and a ring of pixel-buffer objects that each
// picture is read back into. The read-back runs on the device; the picture
// is mapped a frame or two later, once the device has finished it, so that
// a frame does not stall on its own read-back. Everything is made by
// Create; reading and mapping allocate nothing.
//
// Per picture: draw into Target() (a pass, or Blit of another target), then
// Read(tag). Oldest() hands back the oldest picture read, mapped (8-bit
// RGBA rows, the bottom row first), when the device is done with it, or
// after waiting for it when asked to; Done() lets it go. With every buffer
// in flight, the next Read waits for the oldest first: take what is ready
// before reading again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/render/render_texture.h"

namespace platform {

class FrameCapture {
public:
    static constexpr int c_InFlight = 3;

    // Where a picture of `width` x `height` fits into the rectangle at
    // (x, y) of `areaWidth` x `areaHeight` at its own shape, centred.
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static Rect Fit(int width, int height, const Rect& area);

    struct Picture {
        const std::uint8_t* rgba = nullptr;
        std::int64_t tag = 0;
    };

    FrameCapture(int width, int height);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // With the renderer ready on the current context; false with `error` set.
    bool Create(std::string& error);
    void Release();

    int Width() const { return m_Target.Width(); }
    int Height() const { return m_Target.Height(); }
    RenderTexture& Target() { return m_Target; }

    // The target cleared to the background (black).
    void Clear();
    // `source` scaled into `area` of the target (no shape kept: see Fit).
    void Blit(const RenderTarget& source, const Rect& area);

    // Starts reading back what the target holds now, as picture `tag`.
    void Read(std::int64_t tag);
    int InFlight() const { return m_Count; }
    // The oldest picture read, mapped, when the device is done with it;
    // with `wait`, whenever one is in flight.
    std::optional<Picture> Oldest(bool wait);
    // Unmaps the picture Oldest gave.
    void Done();

private:
    struct Buffer {
        unsigned pbo = 0;
        void* fence = nullptr;
        std::int64_t tag = 0;
    };

    RenderTexture m_Target;
    std::array<Buffer, c_InFlight> m_Buffers{};
    int m_First = 0;
    int m_Count = 0;
    bool m_Mapped = false;
    std::uint64_t m_Generation = 0;
};

}  // namespace platform
