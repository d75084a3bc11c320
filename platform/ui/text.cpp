/*
 * Holds a text element's string, reports a change to UiObserver, and splits the markup into runs
 * anew on each call, since no parsed form is kept.
 */
#include "platform/ui/text.h"

#include "platform/ui/ui_observer.h"

namespace platform {

void Text::SetText(std::string text) {
    if (text == m_Text) return;
    m_Text = std::move(text);
    UiObserver::NotifyTextChanged(*this);
}

std::vector<Text::Run> Text::Runs() const {
    std::vector<Run> runs;
    if (!m_RichText) {
        runs.push_back({m_Text, false});
        return runs;
    }
    // Tags switch the weight and do not nest: "a<b>b</b>c" gives a, bold b and c. Tags with
    // nothing between them add no run.
    bool bold = false;
    std::string current;
    std::size_t i = 0;
    while (i < m_Text.size()) {
        const std::string_view rest(m_Text.data() + i, m_Text.size() - i);
        const bool open = rest.starts_with("<b>");
        const bool close = rest.starts_with("</b>");
        if (open || close) {
            if (!current.empty()) runs.push_back({current, bold});
            current.clear();
            bold = open;
            i += open ? 3 : 4;
            continue;
        }
        current.push_back(m_Text[i]);
        ++i;
    }
    if (!current.empty()) runs.push_back({current, bold});
    return runs;
}

std::string Text::PlainText() const {
    std::string plain;
    for (const Run& run : Runs())
        plain += run.text;
    return plain;
}

}  // namespace platform
