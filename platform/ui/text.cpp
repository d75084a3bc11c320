/*
 * Holds a text element's string and cuts it into plain and bold runs in one pass over the
 * characters. Runs and PlainText both go through GetRuns, so all three agree on what counts as
 * markup.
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
    GetRuns(runs);
    return runs;
}

void Text::GetRuns(std::vector<Run>& runs) const {
    // Runs already in `runs` are written over, so their strings keep what
    // they have grown to.
    std::size_t count = 0;
    const auto next = [&runs, &count](bool bold) -> std::string& {
        if (count == runs.size()) runs.emplace_back();
        Run& run = runs[count++];
        run.text.clear();
        run.bold = bold;
        return run.text;
    };
    if (!m_RichText) {
        // With markup off there is one run even for an empty string, and tags stay in it as
        // characters.
        next(false).append(m_Text);
        runs.resize(count);
        return;
    }
    bool bold = false;
    std::string* current = nullptr;
    std::size_t i = 0;
    while (i < m_Text.size()) {
        const std::string_view rest(m_Text.data() + i, m_Text.size() - i);
        const bool open = rest.starts_with("<b>");
        const bool close = rest.starts_with("</b>");
        if (open || close) {
            // A run starts only at the next character, so tags with nothing between them add none:
            // "a<b></b>c" gives two plain runs, "a" and "c". Tags do not nest, and a stray one is
            // dropped too.
            current = nullptr;
            bold = open;
            i += open ? 3 : 4;
            continue;
        }
        if (!current) current = &next(bold);
        current->push_back(m_Text[i]);
        ++i;
    }
    runs.resize(count);
}

std::string Text::PlainText() const {
    std::string plain;
    for (const Run& run : Runs())
        plain += run.text;
    return plain;
}

}  // namespace platform
