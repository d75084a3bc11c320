// An image element: a picture, its colour (tint and opacity) and a fill
// amount from 0 to 1 (the share of the picture drawn, for bars).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/sprite.h"

namespace platform {

class Image : public Component {
public:
    Image() { SetReceivesUpdate(false); }

    const SpriteHandle& GetSprite() const { return m_Sprite; }
    void SetSprite(SpriteHandle sprite) { m_Sprite = std::move(sprite); }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount) { m_FillAmount = math::Clamp01(amount); }

private:
    SpriteHandle m_Sprite;
    Color m_Color = Color::White();
    float m_FillAmount = 1.0f;
};

}  // namespace platform
