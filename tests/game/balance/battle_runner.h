// Plays single battles of the real main scene with the human-like player.
//
// One runner is one headless engine with the runner's frame systems, in the
// runner's order, with the human-like player in front of the tracked poses;
// it plays battle after battle in one process. Each battle starts the main
// scene afresh over an in-memory store that holds just the battle's setup:
// every tutorial shown, the floor to go to straight away (so the run skips
// floor selection and starts with the elevator trip), the weapons' grades and
// the two weapons equipped. The battle ends on the driver's game over or clear
// (the outcome's panels are not played), or after c_TimeLimitSec of game time.
// The engine's random generator and the player are seeded per battle, so a
// battle's result depends only on its setup and seed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "human_player.h"

struct Loadout {
    std::string name;
    // Each weapon's grade, by weapon index (0 for a weapon not yet created).
    std::vector<int> grades;
    int mainWeaponID = 1;
    int subWeaponID = 2;
    // False: the player keeps to the main weapon all battle.
    bool swaps = true;
};

struct BattleResult {
    bool cleared = false;
    bool timedOut = false;
    // Game time from the start of the battle to its outcome.
    double seconds = 0;
    double hpLeft = 0;
    int strikes = 0;
    int shots = 0;
    int hits = 0;
    int headHits = 0;
    // The form the player was in, from 0 (poor) to 1 (good).
    double form = 0;
};

// What a number of battles of one floor and loadout came to.
struct CellSummary {
    int runs = 0;
    int clears = 0;
    int timeouts = 0;
    double clearRate = 0;
    // Over the cleared battles: the median time to clear and the mean hit
    // points left at the clear.
    double medianClearSeconds = 0;
    double meanHpLeft = 0;
    // Over all battles.
    double meanStrikes = 0;
    double hitShare = 0;   // shots that hit an enemy
    double headShare = 0;  // hits on the head
};
CellSummary Summarize(const std::vector<BattleResult>& results);

class BattleRunner {
public:
    static constexpr double c_TimeLimitSec = 300.0;

    // `hz`: frames per second of game time.
    explicit BattleRunner(int hz = 60);
    ~BattleRunner();
    BattleRunner(const BattleRunner&) = delete;
    BattleRunner& operator=(const BattleRunner&) = delete;

    // One battle of `floor` with `loadout` and a player of `form` (0 poor to 1
    // good, within `range`).
    BattleResult Play(int floor, const Loadout& loadout, const HumanPlayer::Form& range, double form,
                      std::uint64_t seed);

    // The battles of one floor and loadout: `runs` players whose forms are
    // spread evenly from poor to good, (i + 0.5) / runs, each with a seed of
    // its own, independent of the other cells. `done` is called after each.
    std::vector<BattleResult> PlayCell(int floor, const Loadout& loadout, const HumanPlayer::Form& range,
                                       int runs, std::uint64_t seed, const std::function<void()>& done = {});

    // A seed for battle `run` of a cell, independent of the other cells.
    static std::uint64_t SeedFor(std::uint64_t base, int floor, const std::string& loadout, int run);

private:
    struct Systems;
    std::unique_ptr<Systems> m_Systems;
    double m_Dt;
    bool m_Started = false;
};
