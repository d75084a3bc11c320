/*
 * Loads the score once and shares it, checks it against what MusicDirector asks for, and puts it
 * on music players. CheckScore and AddPlayer both go through the copy cached in Score, so with an
 * unchanged assets folder a passed check leaves the score ready for the first player.
 */
#include "game/scenes/music_content.h"

#include <fmt/format.h>

#include "game/audio/music_director.h"
#include "platform/app/startup_checks.h"
#include "platform/audio/music_player.h"
#include "platform/core/scene_object.h"
#include "platform/data/data_error.h"
#include "platform/data/text_resources.h"

std::shared_ptr<const platform::MusicScore> MusicContent::Score() {
    // Read again when the assets folder changes (tests point it elsewhere).
    static std::shared_ptr<const platform::MusicScore> score;
    static std::filesystem::path root;
    if (!score || root != platform::TextResources::Root()) {
        // root is updated only after Load returns, so a load that throws is tried again on the
        // next call.
        score = platform::MusicScore::Load(c_InstrumentsResource, c_ScoreResource);
        root = platform::TextResources::Root();
    }
    return score;
}

// Gathers every missing name before reporting, so one run shows them all, in the form:
// audio/score: the game needs the cue "a", the control "b".
std::string MusicContent::MissingForDirector(const platform::MusicScore& score, std::string_view resource) {
    std::string missing;
    for (std::string_view cue : MusicDirector::c_Cues)
        if (score.FindCue(cue) < 0)
            missing += fmt::format("{}the cue \"{}\"", missing.empty() ? "" : ", ", cue);
    for (std::string_view control : MusicDirector::c_Controls)
        if (score.FindControl(control) < 0)
            missing += fmt::format("{}the control \"{}\"", missing.empty() ? "" : ", ", control);
    return missing.empty() ? missing : fmt::format("{}: the game needs {}", resource, missing);
}

std::string MusicContent::CheckScore() {
    // Only DataError becomes a message; other exceptions pass through.
    try {
        return MissingForDirector(*Score(), c_ScoreResource);
    } catch (const platform::DataError& e) {
        return e.what();
    }
}

void MusicContent::RegisterStartupCheck() {
    platform::StartupChecks::Add(c_StartupCheckName, &MusicContent::CheckScore);
}

platform::MusicPlayer& MusicContent::AddPlayer(platform::SceneObject& object,
                                               platform::AudioMixerGroup* group) {
    auto& player = object.AddComponent<platform::MusicPlayer>();
    // Score may have to read the files here, so this call can throw DataError.
    player.SetScore(Score());
    player.SetOutputGroup(group);
    return player;
}
