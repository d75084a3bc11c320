// How loud the game plays: the player's own master, music and effects
// volumes, kept in the stored settings under keys of their own so that they
// outlive the run (the menu changes them; the sound applies them).
//
// Each is a percentage from 0 (silent) to 100 (the mix as made), in steps of
// 10. Values out of range in the file are brought back into range when read.
// As a gain, a percentage p is (p / 100)^2, so each step sounds about as far
// from the next, and 0 is true silence.
#pragma once

namespace platform {

class VolumePreferences {
public:
    enum class Channel { Master, Music, Effects };

    static constexpr const char* c_MasterKey = "VolumeMaster";
    static constexpr const char* c_MusicKey = "VolumeMusic";
    static constexpr const char* c_EffectsKey = "VolumeEffects";
    static constexpr int c_Default = 100;
    static constexpr int c_Min = 0;
    static constexpr int c_Max = 100;
    static constexpr int c_Step = 10;

    static const char* Key(Channel channel);

    // Read from the stored settings, in range.
    static int Percent(Channel channel);
    // The gain the percentage stands for.
    static float Gain(Channel channel);
    static float GainOf(int percent);

    // Write to the stored settings and return the new value.
    static int Step(Channel channel, int steps);
    static int Set(Channel channel, int percent);
};

}  // namespace platform
