// The blueprint-part economy of the parts master, played out without battles.
//
// A save here is what the store holds for parts: each weapon's grade and which
// parts of its next grade are held. The candidates of a floor and the draw
// follow the game's own rules: the missing parts of every weapon's next grade
// that name the floor, in weapon-ID order and within a weapon in type order;
// each candidate gets one draw, dropping when its rate is above a uniform
// number from 0 to 1 times 100, until three have dropped. So a candidate late
// in the list drops less often than its rate says when many stand before it;
// the first-pass table shows by how much.
//
// Two players are played out, both clearing every floor they try and creating
// or upgrading a weapon as soon as its four parts are held (a lobby visit
// costs no clear):
//   - the first pass: floors 1 to 10 in order from a fresh save, once each;
//   - the replaying player: from a fresh save, always the unlocked floor with
//     the most parts to expect from its draw (the highest of equals), which
//     unlocks the next floor when it is the highest one.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "game/weapons/weapon_parts.h"

class DropModel {
public:
    static constexpr int c_Floors = 10;

    struct Save {
        std::vector<int> grade;                 // by weapon index
        std::vector<std::array<bool, 4>> held;  // the parts of each weapon's next grade, by type
        int progress = 1;                       // the highest unlocked floor
    };

    // `parts` as the parts master lists them; `weaponCount` weapons, of which
    // the first `defaultWeapons` start at grade 1.
    DropModel(std::vector<WeaponParts> parts, int weaponCount, int defaultWeapons);

    int WeaponCount() const { return m_WeaponCount; }
    Save FreshSave() const;
    // The drop candidates of `floor`, in draw order.
    std::vector<const WeaponParts*> Candidates(const Save& save, int floor) const;
    // The chance of each candidate to drop, the stop after three included.
    static std::vector<double> DropChances(const std::vector<const WeaponParts*>& candidates);
    // Parts to expect from a clear of `floor`.
    double ExpectedDrops(const Save& save, int floor) const;
    // One clear of `floor`: draws, stores what dropped, then creates or
    // upgrades every weapon it can and unlocks the next floor. Returns the
    // number of parts dropped.
    int Clear(Save& save, int floor, std::mt19937_64& random) const;
    // The floor the replaying player clears next.
    int MostRewardingFloor(const Save& save) const;

    struct PassFloor {
        int floor = 0;
        int fewestCandidates = 0;
        double meanCandidates = 0;
        // Share of passes whose result panel shows at least one part.
        double partShown = 0;
        double meanParts = 0;
        // The lowest ratio, over this floor's candidates, of how often a part
        // dropped to its rate (1: the order of the draw costs it nothing).
        double worstDropShare = 1.0;
    };
    std::vector<PassFloor> FirstPass(int passes, std::uint64_t seed) const;

    struct Quantiles {
        int median = 0;
        int p90 = 0;
    };
    struct Campaigns {
        int count = 0;
        // Clears until every weapon is created; until every weapon is at the
        // top grade; and until each weapon is (by weapon index).
        Quantiles createAll;
        Quantiles topGradeAll;
        std::vector<Quantiles> topGrade;
        // Campaigns cut off at c_ClearLimit before everything was at the top grade.
        int unfinished = 0;
    };
    static constexpr int c_ClearLimit = 2000;
    Campaigns Replay(int campaigns, std::uint64_t seed) const;

private:
    const WeaponParts& Part(int weaponIndex, int grade, int type) const;
    void Upgrade(Save& save) const;

    int m_WeaponCount;
    int m_DefaultWeapons;
    // By weapon index, each weapon's twenty parts in the file's order.
    std::vector<std::vector<WeaponParts>> m_Parts;
};
