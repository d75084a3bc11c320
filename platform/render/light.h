// A light: spot, point or directional, with a colour, an intensity, a range
// (the distance at which a spot or point light has faded out) and, for a spot
// light, the full angle of its cone in degrees. It shines from its object's
// world position; spot and directional lights along the object's +z.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Light : public Component {
public:
    enum class Type { Spot, Directional, Point };

    Light() { SetReceivesUpdate(false); }
    explicit Light(Type type) : m_Type(type) { SetReceivesUpdate(false); }

    Type GetType() const { return m_Type; }
    void SetType(Type type) { m_Type = type; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    float Intensity() const { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    float Range() const { return m_Range; }
    void SetRange(float metres) { m_Range = metres; }
    float SpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float degrees) { m_SpotAngle = degrees; }
    bool Shadows() const { return m_Shadows; }
    void SetShadows(bool on) { m_Shadows = on; }

private:
    Type m_Type = Type::Point;
    Color m_Color = Color::White();
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    bool m_Shadows = false;
};

}  // namespace platform
