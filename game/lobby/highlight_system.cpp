/*
 * Tints materials additively and undoes it from a queue of saved colours. Highlight and
 * RemoveHighlight must walk renderers and materials in the same order, because a saved colour is
 * matched to its material by position alone.
 */
#include "game/lobby/highlight_system.h"

#include "platform/ui/renderer.h"

void HighlightSystem::SetCurrentRenders() {
    GetObject().GetComponents<platform::Renderer>(m_Renders);
}

void HighlightSystem::Highlight(const platform::Color& color) {
    RemoveHighlight();
    for (platform::Renderer* renderer : m_Renders) {
        if (!renderer) continue;
        // The renderer's own material instances: objects made with the same
        // material are not tinted along with this one.
        for (platform::Material& material : renderer->Materials()) {
            m_OldColors.push_back(material.color);
            material.color = material.color + color;
        }
    }
}

void HighlightSystem::RemoveHighlight() {
    for (platform::Renderer* renderer : m_Renders) {
        if (!renderer) continue;
        for (platform::Material& material : renderer->Materials()) {
            // An empty queue means no highlight is shown, so removing one twice leaves the colours
            // as they are.
            if (m_OldColors.empty()) break;
            material.color = m_OldColors.front();
            m_OldColors.pop_front();
        }
    }
    m_OldColors.clear();
}
