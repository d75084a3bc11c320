// The "PAUSED" caption, drawn over whatever the screen shows: a dark band
// across the middle and the word in large block letters.
//
// It draws itself with a few GL calls of its own (a 5 × 7 pixel font in a
// tiny texture, two quads), so it needs nothing of the renderer and shows
// even where the scene could not be drawn. It leaves the GL state as it
// found it.
#pragma once

#include <cstdint>

namespace platform {

class PauseCaption {
public:
    PauseCaption() = default;
    ~PauseCaption() = default;
    PauseCaption(const PauseCaption&) = delete;
    PauseCaption& operator=(const PauseCaption&) = delete;

    // With the window's context current: builds the shader and the font
    // texture. False when GL refuses (the caption is then left out).
    bool Create();
    // Frees the GL objects while the context is still current.
    void Destroy();

    // Draws over the framebuffer `target` (0: the window's) of `width` ×
    // `height` pixels.
    void Draw(int width, int height, unsigned target = 0) const;

private:
    unsigned m_Program = 0;
    unsigned m_VertexArray = 0;
    unsigned m_Texture = 0;
    int m_RectLocation = -1;
    int m_ColorLocation = -1;
    int m_UseMaskLocation = -1;
};

}  // namespace platform
