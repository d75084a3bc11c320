// A text element: its string, font size, bold markup and colour.
//
// The string may carry <b>...</b> markup for bold runs; PlainText() is the
// string without it, Runs() the pieces with their weight, for a renderer.
// Whether the element is shown is the component's enabled flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Text : public Component {
public:
    Text() { SetReceivesUpdate(false); }

    const std::string& GetText() const { return m_Text; }
    // Observers hear of a change only when the string differs from before.
    void SetText(std::string text);
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    bool RichText() const { return m_RichText; }
    void SetRichText(bool rich) { m_RichText = rich; }

    struct Run {
        std::string text;
        bool bold = false;
    };
    // The string split at <b> and </b> (only when rich text is on).
    std::vector<Run> Runs() const;
    std::string PlainText() const;

private:
    std::string m_Text;
    int m_FontSize = 32;
    Color m_Color = Color::White();
    bool m_RichText = true;
};

}  // namespace platform
