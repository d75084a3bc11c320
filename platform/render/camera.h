// A camera: the view the renderer draws, from its object's world pose
// looking along +z, with a vertical field of view, near and far planes and a
// background colour. Its target is a render texture, or the screen when it
// has none.
//
// The scene's main camera is the active, enabled camera whose object carries
// the tag "MainCamera"; when no object has the tag, the first active, enabled
// camera in creation order.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class RenderTarget;
class Scene;

class Camera : public Component {
public:
    static constexpr const char* c_MainCameraTag = "MainCamera";

    Camera() { SetReceivesUpdate(false); }

    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float verticalDegrees) { m_FieldOfView = verticalDegrees; }
    float NearClipPlane() const { return m_Near; }
    void SetNearClipPlane(float metres) { m_Near = metres; }
    float FarClipPlane() const { return m_Far; }
    void SetFarClipPlane(float metres) { m_Far = metres; }
    const Color& BackgroundColor() const { return m_Background; }
    void SetBackgroundColor(const Color& color) { m_Background = color; }

    // Null: the screen.
    RenderTarget* TargetTexture() const { return m_Target; }
    void SetTargetTexture(RenderTarget* target) { m_Target = target; }

    // Renders this camera once into its target through the current render
    // system; false when there is none or it cannot draw.
    bool Render();

    static Camera* Main(const Scene& scene);

private:
    float m_FieldOfView = 70.0f;
    float m_Near = 0.03f;
    float m_Far = 60.0f;
    Color m_Background{0.02f, 0.02f, 0.03f, 1.0f};
    RenderTarget* m_Target = nullptr;
};

}  // namespace platform
