#include "platform/render/sprite_textures.h"

#include "platform/render/gl_api.h"

namespace platform {

SpriteTextures::~SpriteTextures() {
    Release();
}

unsigned SpriteTextures::Get(const SpriteHandle& sprite) {
    if (!sprite || sprite->Width() == 0 || sprite->Height() == 0) return 0;
    if (auto it = m_Textures.find(sprite.get()); it != m_Textures.end()) return it->second.texture;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->Width(), sprite->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprite->Pixels().data());
    // Small pictures are drawn large: their pixels stay crisp squares. A
    // picture drawn smaller than it is takes the mip levels' averages, so
    // its thin lines fade alike in a small view and a large one instead of
    // breaking up.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_Textures.emplace(sprite.get(), Entry{sprite, texture});
    return texture;
}

void SpriteTextures::Release() {
    for (auto& [sprite, entry] : m_Textures)
        glDeleteTextures(1, &entry.texture);
    m_Textures.clear();
}

}  // namespace platform
