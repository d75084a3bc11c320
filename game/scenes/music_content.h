// The game's score: the instruments in assets/audio/instruments.json and the
// cues in assets/audio/score.json, read and checked once per process and
// shared by every scene's music player.
//
// The startup check loads both files and makes sure the score has every cue
// and control the music director asks for, so a broken or incomplete score
// stops the start (exit 2) with the file and the entry named.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/music_score.h"

namespace platform {
class AudioMixerGroup;
class MusicPlayer;
class SceneObject;
}  // namespace platform

class MusicContent {
public:
    static constexpr std::string_view c_InstrumentsResource = "audio/instruments";
    static constexpr std::string_view c_ScoreResource = "audio/score";
    static constexpr const char* c_StartupCheckName = "score";

    // The shared score; throws DataError when the files are bad.
    static std::shared_ptr<const platform::MusicScore> Score();
    // The director's cues and controls missing from `score`, as one message; empty when none.
    static std::string MissingForDirector(const platform::MusicScore& score, std::string_view resource);
    static std::string CheckScore();
    static void RegisterStartupCheck();

    // A music player with the shared score on `object`, playing through `group`.
    static platform::MusicPlayer& AddPlayer(platform::SceneObject& object, platform::AudioMixerGroup* group);
};
