/*
 * Keeps enabled listeners in order, so disabling the newest hands back to the one before.
 */
#include "platform/audio/audio_listener.h"

#include <algorithm>

namespace platform {

namespace {
std::vector<AudioListener*>& Live() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}
}  // namespace

AudioListener* AudioListener::Current() {
    return Live().empty() ? nullptr : Live().back();
}

void AudioListener::OnEnable() {
    // Erasing first avoids a duplicate entry and makes this the newest.
    std::erase(Live(), this);
    Live().push_back(this);
}

void AudioListener::OnDisable() {
    std::erase(Live(), this);
}

void AudioListener::OnDestroy() {
    std::erase(Live(), this);
}

}  // namespace platform
