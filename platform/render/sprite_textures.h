// GL textures of sprites, made the first time a sprite is drawn and kept
// until the device goes (sprites are immutable, so a texture never goes
// stale). The cache holds the sprite too, so its address is never reused by
// another sprite while the texture lives.
#pragma once

#include <unordered_map>

#include "platform/ui/sprite.h"

namespace platform {

class SpriteTextures {
public:
    SpriteTextures() = default;
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // The texture of `sprite`; 0 for none or an empty sprite.
    unsigned Get(const SpriteHandle& sprite);
    void Release();

private:
    struct Entry {
        SpriteHandle sprite;
        unsigned texture = 0;
    };
    std::unordered_map<const Sprite*, Entry> m_Textures;
};

}  // namespace platform
