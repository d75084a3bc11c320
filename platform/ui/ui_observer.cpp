/*
 * Keeps one shared list of observer pointers, which it does not own, and calls them in the order
 * added.
 */
#include "platform/ui/ui_observer.h"

#include <algorithm>

namespace platform {

std::vector<UiObserver*>& UiObserver::Observers() {
    static std::vector<UiObserver*> observers;
    return observers;
}

void UiObserver::Add(UiObserver* observer) {
    Observers().push_back(observer);
}

void UiObserver::Remove(UiObserver* observer) {
    std::erase(Observers(), observer);
}

void UiObserver::NotifyTextChanged(const Text& text) {
    auto& observers = Observers();
    // By index, since a callback that adds an observer may reallocate the list.
    for (std::size_t i = 0; i < observers.size(); ++i)
        observers[i]->OnTextChanged(text);
}

}  // namespace platform
