#include "platform/app/headless_front_end.h"

#include "platform/app/startup_checks.h"
#include "platform/core/engine.h"

namespace platform {

bool HeadlessFrontEnd::Open(const Context& context, std::string&) {
    m_Rendering.Start();
    context.engine.AddSystem(m_Rendering.System());
    // Fonts are needed only where there is something to draw them with.
    StartupChecks::Add("fonts", [this] { return m_Rendering.CheckFonts(); });
    return true;
}

}  // namespace platform
