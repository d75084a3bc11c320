#include "platform/render/headless_rendering.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/render/headless_context.h"
#include "platform/render/text/font_set.h"

namespace platform {

HeadlessRendering::HeadlessRendering() = default;

bool HeadlessRendering::Start() {
    if (m_System.IsReady()) return true;
    bool tooOld = false;
    m_Context = HeadlessContext::Create(m_Problem, &tooOld);
    if (m_Context && !m_System.Initialise(m_Problem)) {
        m_Context.reset();
        tooOld = true;
    }
    // No GL at all is how some machines are; a GL too old to use is a fault
    // worth an error.
    if (!m_Context)
        Log::Write(tooOld ? LogLevel::Error : LogLevel::Warning,
                   fmt::format("Rendering is off: {}; the game runs on without drawing", m_Problem));
    return m_System.IsReady();
}

std::string HeadlessRendering::CheckFonts() const {
    return Available() ? FontSet::CheckInstalled() : std::string();
}

HeadlessRendering::~HeadlessRendering() {
    if (m_Context) m_Context->MakeCurrent();
    m_System.Shutdown();
}

}  // namespace platform
