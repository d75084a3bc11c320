/*
 * Makes the pixel list match the clamped size once, at construction, so Pixel needs only a bounds
 * check before it indexes.
 */
#include "platform/ui/sprite.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/log.h"

namespace platform {

Sprite::Sprite(std::string name, int width, int height, std::vector<Rgba8> pixels)
    : m_Name(std::move(name)),
      m_Width(std::max(width, 0)),
      m_Height(std::max(height, 0)),
      m_Pixels(std::move(pixels)) {
    // Taken from the clamped members, so a size of -2x5 expects 0 pixels.
    const std::size_t expected = static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height);
    if (m_Pixels.size() != expected) {
        Log::Warning(
            fmt::format("Sprite {}: {} pixels given for {}x{}", m_Name, m_Pixels.size(), m_Width, m_Height));
        m_Pixels.resize(expected);
    }
}

Rgba8 Sprite::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {};
    // In a sprite 4 wide, (1, 2) is entry 2 * 4 + 1 = 9.
    return m_Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) +
                    static_cast<std::size_t>(x)];
}

}  // namespace platform
