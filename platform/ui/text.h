// A text element: its string, font size, bold markup, colour and how its
// lines sit across its rectangle (centred unless set).
//
// The string may carry <b>...</b> markup for bold runs; PlainText() is the
// string without it, Runs() the pieces with their weight, for a renderer.
// Whether the element is shown is the component's enabled flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Text : public Component {
public:
    enum class Alignment : std::uint8_t { Left, Center, Right };

    Text() { SetReceivesUpdate(false); }

    const std::string& GetText() const { return m_Text; }
    // Observers hear of a change only when the string differs from before.
    void SetText(std::string text);
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    Alignment GetAlignment() const { return m_Alignment; }
    void SetAlignment(Alignment alignment) { m_Alignment = alignment; }
    bool RichText() const { return m_RichText; }
    void SetRichText(bool rich) { m_RichText = rich; }

    struct Run {
        std::string text;
        bool bold = false;
    };
    // The string split at <b> and </b> (only when rich text is on).
    std::vector<Run> Runs() const;
    // The same into `runs`, whose elements are reused: a text that changes
    // to one of no more runs and no longer pieces allocates nothing.
    void GetRuns(std::vector<Run>& runs) const;
    std::string PlainText() const;

private:
    std::string m_Text;
    int m_FontSize = 32;
    Color m_Color = Color::White();
    bool m_RichText = true;
    Alignment m_Alignment = Alignment::Center;
};

}  // namespace platform
