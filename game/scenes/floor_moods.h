// Each floor's mood, as data (assets/Look/floor_moods.json): the ambient
// light and the fog (its colour, which is also the background, and its start
// and end distances), the corridors' lamp colour and brightness, how much
// those lamps flicker (0 steady to 1 going out), and the exposure. Floor 0 is
// the car before any floor is chosen, and the lobby.
//
// The file is read once and checked by a startup check: every floor from 0
// to 10 once, colours of three components from 0 to 1, distances that
// increase, a flicker from 0 to 1 and a positive brightness and exposure;
// anything else stops the start naming the file and the entry.
#pragma once

#include <string>
#include <vector>

struct FloorMood {
    int floor = 0;
    std::vector<float> ambient;
    std::vector<float> fog;
    float fog_start = 0;
    float fog_end = 0;
    std::vector<float> light;
    float light_intensity = 0;
    float flicker = 0;
    float exposure = 1;
};

class FloorMoods {
public:
    FloorMoods() = delete;

    static constexpr const char* c_Resource = "Look/floor_moods";
    static constexpr int c_Floors = 11;  // 0 (the car, the lobby) to 10

    // The mood of `floor` (0 to 10; the lobby's 99 reads as 0). Reads the file
    // on first use; throws a DataError when it is bad.
    static const FloorMood& Of(int floor);
    // Reads and checks the file; the error, or empty.
    static std::string Check();
    static void RegisterStartupCheck();
    static constexpr const char* c_StartupCheckName = "Floor moods";
};
