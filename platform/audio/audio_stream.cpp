/*
 * Keeps the list of enabled streams: a stream joins when enabled and leaves when disabled or
 * destroyed.
 */
#include "platform/audio/audio_stream.h"

#include "platform/audio/live_list.h"

namespace platform {

namespace {
std::vector<AudioStream*>& LiveList() {
    static std::vector<AudioStream*> streams;
    return streams;
}
}  // namespace

const std::vector<AudioStream*>& AudioStream::Live() {
    return LiveList();
}

// Leaves the list here too, so that no pointer to a destroyed stream stays in it.
AudioStream::~AudioStream() {
    Unregister();
}

void AudioStream::OnEnable() {
    JoinLiveList(LiveList(), this, &AudioStream::m_LiveIndex);
}

void AudioStream::OnDisable() {
    Unregister();
}

void AudioStream::OnDestroy() {
    Unregister();
}

void AudioStream::Unregister() {
    LeaveLiveList(LiveList(), this, &AudioStream::m_LiveIndex);
}

}  // namespace platform
