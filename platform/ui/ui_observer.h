// Lets the engine layer watch user-interface changes (the trace writes a
// `text` event whenever a text element gets a new string) without the
// elements knowing who listens.
#pragma once

#include <vector>

namespace platform {

class Text;

class UiObserver {
public:
    virtual ~UiObserver() = default;
    virtual void OnTextChanged(const Text& text) = 0;

    static void Add(UiObserver* observer);
    static void Remove(UiObserver* observer);
    static void NotifyTextChanged(const Text& text);

private:
    static std::vector<UiObserver*>& Observers();
};

}  // namespace platform
