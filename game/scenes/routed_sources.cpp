/*
 * Once at start, hands m_Group to each audio source on the object that has no output group yet.
 */
#include "game/scenes/routed_sources.h"

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"

void RoutedSources::OnStart() {
    std::vector<platform::AudioSource*> sources;
    GetObject().GetComponents(sources);
    for (platform::AudioSource* source : sources)
        if (!source->OutputGroup()) source->SetOutputGroup(m_Group);
}
