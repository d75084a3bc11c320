// Lights an object while the player looks at it: a tint is added to the
// colour of every material of the listed renderers, and the colours it
// replaced are kept so that removing the highlight restores them exactly.
//
// The base of the floor buttons and the weapon displays; they call the three
// protected operations and override none of them.
#pragma once

#include <deque>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Renderer;
}

class HighlightSystem : public platform::Component {
public:
    HighlightSystem() { SetReceivesUpdate(false); }

    // The renderers to tint, in order; the scene may fill it.
    std::vector<platform::Renderer*> m_Renders;

protected:
    // Appends every renderer of this component's own object (not its children).
    virtual void SetCurrentRenders();
    // Shows the highlight with `color` added to each material colour, component
    // by component, alpha included and without clamping. A highlight already
    // shown is removed first, so two never stack.
    virtual void Highlight(const platform::Color& color);
    // Gives every material back the colour it had before the highlight.
    virtual void RemoveHighlight();

    // The colours the current highlight replaced, oldest first: one per
    // material of m_Renders in traversal order while highlighted, none otherwise.
    std::deque<platform::Color> m_OldColors;
};
