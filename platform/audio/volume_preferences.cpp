/*
 * Turns stored percentages into gains and writes changes back. No copy is kept here: each Percent
 * call reads the settings again, and Step goes through Percent and Set, so both the old and the
 * new value are clamped.
 */
#include "platform/audio/volume_preferences.h"

#include <algorithm>

#include "platform/data/stored_settings.h"

namespace platform {

const char* VolumePreferences::Key(Channel channel) {
    switch (channel) {
        case Channel::Master:
            return c_MasterKey;
        case Channel::Music:
            return c_MusicKey;
        case Channel::Effects:
            return c_EffectsKey;
    }
    return c_MasterKey;
}

int VolumePreferences::Percent(Channel channel) {
    return std::clamp(StoredSettings::Get().GetInt(Key(channel), c_Default), c_Min, c_Max);
}

float VolumePreferences::GainOf(int percent) {
    const float p = static_cast<float>(std::clamp(percent, c_Min, c_Max)) / 100.0f;
    // 50 gives 0.25, about 12 dB below full.
    return p * p;
}

float VolumePreferences::Gain(Channel channel) {
    return GainOf(Percent(channel));
}

int VolumePreferences::Set(Channel channel, int percent) {
    const int value = std::clamp(percent, c_Min, c_Max);
    StoredSettings::Get().SetInt(Key(channel), value);
    return value;
}

int VolumePreferences::Step(Channel channel, int steps) {
    // From 95, one step up asks for 105 and stores 100.
    return Set(channel, Percent(channel) + steps * c_Step);
}

}  // namespace platform
