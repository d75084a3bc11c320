/*
 * Holds one starter for the whole process; registering again replaces it, and starting without one
 * does nothing.
 */
#include "platform/app/autoplayer.h"

namespace platform {
namespace {

// Built on first use, so registering during static initialisation works.
Autoplayer::Starter& Registered() {
    static Autoplayer::Starter starter;
    return starter;
}

}  // namespace

void Autoplayer::Register(Starter starter) {
    Registered() = std::move(starter);
}

bool Autoplayer::IsRegistered() {
    return static_cast<bool>(Registered());
}

void Autoplayer::Start(Engine& engine, InputQueue& input) {
    if (Registered()) Registered()(engine, input);
}

void Autoplayer::Clear() {
    Registered() = nullptr;
}

}  // namespace platform
