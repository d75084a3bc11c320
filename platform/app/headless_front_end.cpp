#include "platform/app/headless_front_end.h"

#include "platform/app/startup_checks.h"
#include "platform/app/video_output.h"
#include "platform/core/engine.h"

namespace platform {

bool HeadlessFrontEnd::Open(const Context& context, std::string&) {
    m_Context.emplace(context);
    m_Rendering.Start();
    context.engine.AddSystem(m_Rendering.System());
    // Fonts are needed only where there is something to draw them with.
    StartupChecks::Add("fonts", [this] { return m_Rendering.CheckFonts(); });
    return true;
}

}  // namespace platform

namespace platform {

void HeadlessFrontEnd::Present() {
    if (m_Context->video) m_Context->video->DrawMainCamera(m_Rendering.System(), m_Context->engine.ActiveScene());
}

}  // namespace platform
