// The off-screen context where there is none to be had: the browser build
// draws only on its page's canvas (the web front end's WebGL 2 context), so a
// headless run there (under node, for measurements) runs without drawing.
#include "platform/render/headless_context.h"

namespace platform {

HeadlessContext::~HeadlessContext() {
    m_Display = m_Context = nullptr;
}

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string& error, bool* tooOld) {
    if (tooOld) *tooOld = false;
    error = "this build has no off-screen graphics context (in the browser the page's canvas draws)";
    return nullptr;
}

std::string HeadlessContext::Describe() const {
    return "none";
}

bool HeadlessContext::MakeCurrent() {
    return false;
}

}  // namespace platform
