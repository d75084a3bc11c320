/*
 * Plays weapon-part saves through floor clears to measure how fast weapons are created and reach
 * the top grade. Candidates picks the missing parts a floor can give; DropChances works out their
 * odds exactly, while Clear draws them at random, stores them, upgrades and unlocks. FirstPass and
 * Replay run Clear over many fresh saves and sum up the outcomes. The model stays as constructed:
 * progress lives in the Save, chance in the generator handed to Clear.
 */
#include "drop_model.h"

#include <algorithm>

#include "game/flow/main_game_manager.h"
#include "game/weapons/weapon_util.h"

namespace {

constexpr int c_MaxDrops = MainGameManager::c_MaxDropWeaponPartsCount;

// Picks by nearest rank rather than averaging neighbours, so a result is a value that occurred.
// With ten values the median sits at index 0.5 * 9 + 0.5 = 5 and p90 at 8.6, cut to 8. An empty
// list gives zeros.
DropModel::Quantiles QuantilesOf(std::vector<int> values) {
    DropModel::Quantiles q;
    if (values.empty()) return q;
    std::sort(values.begin(), values.end());
    const auto at = [&](double share) {
        const auto i = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
        return values[std::min(i, values.size() - 1)];
    };
    q.median = at(0.5);
    q.p90 = at(0.9);
    return q;
}

}  // namespace

DropModel::DropModel(std::vector<WeaponParts> parts, int weaponCount, int defaultWeapons)
    : m_WeaponCount(weaponCount),
      m_DefaultWeapons(defaultWeapons),
      m_Parts(static_cast<std::size_t>(weaponCount)) {
    for (WeaponParts& part : parts) {
        // An ID outside 1 to weaponCount would index past m_Parts, so such a part is left out. The
        // rest keep their order, which Part relies on.
        if (part.weapon_id < 1 || part.weapon_id > weaponCount) continue;
        part.is_have = false;
        m_Parts[static_cast<std::size_t>(part.weapon_id - 1)].push_back(part);
    }
}

DropModel::Save DropModel::FreshSave() const {
    Save save;
    for (int i = 0; i < m_WeaponCount; ++i)
        save.grade.push_back(i < m_DefaultWeapons ? 1 : 0);
    save.held.assign(static_cast<std::size_t>(m_WeaponCount), {false, false, false, false});
    return save;
}

// Finds a part by position alone, without checking its grade or type fields, so each weapon's list
// must be complete and sorted by grade, then type. With four parts to a grade, grade 3 type 2 is
// at (3 - 1) * 4 + 1 = 9.
const WeaponParts& DropModel::Part(int weaponIndex, int grade, int type) const {
    return m_Parts[static_cast<std::size_t>(weaponIndex)]
                  [static_cast<std::size_t>((grade - 1) * WeaponUtil::PartsNum + (type - 1))];
}

std::vector<const WeaponParts*> DropModel::Candidates(const Save& save, int floor) const {
    std::vector<const WeaponParts*> out;
    for (int i = 0; i < m_WeaponCount; ++i) {
        const int next = save.grade[static_cast<std::size_t>(i)] + 1;
        if (next > WeaponUtil::MaxGrade) continue;
        for (int type = 1; type <= WeaponUtil::PartsNum; ++type) {
            const WeaponParts& part = Part(i, next, type);
            if (!save.held[static_cast<std::size_t>(i)][static_cast<std::size_t>(type - 1)] &&
                part.drop_level == floor)
                out.push_back(&part);
        }
    }
    return out;
}

std::vector<double> DropModel::DropChances(const std::vector<const WeaponParts*>& candidates) {
    // before[k]: the chance that exactly k parts have dropped before the
    // candidate in turn; the last slot holds "the draw has stopped".
    std::array<double, c_MaxDrops + 1> before{};
    before[0] = 1.0;
    std::vector<double> chances;
    chances.reserve(candidates.size());
    for (const WeaponParts* part : candidates) {
        const double rate = std::clamp(part->drop_rate, 0, 100) / 100.0;
        // A candidate is drawn unless the cap was reached before it. With a cap of three and rates
        // of 50, the fourth candidate finds it reached with chance 0.125, so it drops with 0.875 *
        // 0.5 = 0.4375.
        chances.push_back((1.0 - before[c_MaxDrops]) * rate);
        std::array<double, c_MaxDrops + 1> next{};
        // A stopped draw stays stopped, so this slot keeps its whole share without the factor 1 -
        // rate and gains the cases where this candidate fills the cap.
        next[c_MaxDrops] = before[c_MaxDrops] + before[c_MaxDrops - 1] * rate;
        for (int k = 1; k < c_MaxDrops; ++k)
            next[static_cast<std::size_t>(k)] = before[static_cast<std::size_t>(k)] * (1.0 - rate) +
                                                before[static_cast<std::size_t>(k - 1)] * rate;
        next[0] = before[0] * (1.0 - rate);
        before = next;
    }
    return chances;
}

double DropModel::ExpectedDrops(const Save& save, int floor) const {
    // The sum is the exact mean although the cap makes the draws depend on one another, as means
    // add up regardless of dependence.
    double sum = 0.0;
    for (const double chance : DropChances(Candidates(save, floor)))
        sum += chance;
    return sum;
}

void DropModel::Upgrade(Save& save) const {
    for (int i = 0; i < m_WeaponCount; ++i) {
        auto& held = save.held[static_cast<std::size_t>(i)];
        int& grade = save.grade[static_cast<std::size_t>(i)];
        if (grade >= WeaponUtil::MaxGrade) continue;
        // The held flags belong to the next grade, so they are cleared as the grade rises; left
        // set, they would count towards the following grade too.
        if (std::all_of(held.begin(), held.end(), [](bool h) { return h; })) {
            ++grade;
            held = {false, false, false, false};
        }
    }
}

int DropModel::Clear(Save& save, int floor, std::mt19937_64& random) const {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int dropped = 0;
    for (const WeaponParts* part : Candidates(save, floor)) {
        if (dropped >= c_MaxDrops) break;
        // The comparison is strict and the random number starts at 0, so a rate of 0 never drops;
        // a rate of 30 drops for numbers below 0.3.
        if (part->drop_rate > unit(random) * 100.0) {
            save.held[static_cast<std::size_t>(part->weapon_id - 1)]
                     [static_cast<std::size_t>(part->type - 1)] = true;
            ++dropped;
        }
    }
    Upgrade(save);
    if (floor == save.progress && save.progress < c_Floors) ++save.progress;
    return dropped;
}

int DropModel::MostRewardingFloor(const Save& save) const {
    int best = save.progress;
    double bestExpected = -1.0;
    // Going downwards and asking for a real gain leaves the higher of equal floors chosen; the
    // 1e-12 keeps rounding from passing as a gain. Starting from -1 lets the highest floor win
    // when nothing can drop, and clearing it unlocks the next.
    for (int floor = save.progress; floor >= 1; --floor) {
        const double expected = ExpectedDrops(save, floor);
        if (expected > bestExpected + 1e-12) {
            bestExpected = expected;
            best = floor;
        }
    }
    return best;
}

std::vector<DropModel::PassFloor> DropModel::FirstPass(int passes, std::uint64_t seed) const {
    std::vector<PassFloor> floors(c_Floors);
    // Per floor and candidate part (by its address): times offered, times dropped.
    struct Count {
        const WeaponParts* part;
        int floor;
        int offered;
        int dropped;
    };
    std::vector<Count> counts;
    std::mt19937_64 random(seed);
    for (int f = 0; f < c_Floors; ++f) {
        floors[static_cast<std::size_t>(f)].floor = f + 1;
        floors[static_cast<std::size_t>(f)].fewestCandidates = 1 << 30;
    }
    for (int pass = 0; pass < passes; ++pass) {
        Save save = FreshSave();
        for (int floor = 1; floor <= c_Floors; ++floor) {
            PassFloor& out = floors[static_cast<std::size_t>(floor - 1)];
            const std::vector<const WeaponParts*> candidates = Candidates(save, floor);
            out.fewestCandidates = std::min(out.fewestCandidates, static_cast<int>(candidates.size()));
            out.meanCandidates += static_cast<double>(candidates.size());
            // Clear wipes a weapon's held flags when it upgrades it, so the old grades are needed
            // to see what dropped. If type 3 was the last part missing at grade 1, its flag is
            // false afterwards and just the rise to grade 2 shows the drop.
            const Save before = save;
            const int dropped = Clear(save, floor, random);
            out.partShown += dropped > 0 ? 1.0 : 0.0;
            out.meanParts += dropped;
            for (const WeaponParts* part : candidates) {
                auto it = std::find_if(counts.begin(), counts.end(),
                                       [&](const Count& c) { return c.part == part && c.floor == floor; });
                if (it == counts.end()) it = counts.insert(counts.end(), {part, floor, 0, 0});
                ++it->offered;
                const std::size_t w = static_cast<std::size_t>(part->weapon_id - 1);
                const std::size_t t = static_cast<std::size_t>(part->type - 1);
                // Held now, not before, and the weapon did not move on without it.
                const bool gotIt = save.grade[w] > before.grade[w] || save.held[w][t];
                it->dropped += gotIt ? 1 : 0;
            }
        }
    }
    for (PassFloor& out : floors) {
        out.meanCandidates /= passes;
        out.partShown /= passes;
        out.meanParts /= passes;
        if (out.fewestCandidates == 1 << 30) out.fewestCandidates = 0;
    }
    for (const Count& c : counts) {
        if (c.offered == 0 || c.part->drop_rate <= 0) continue;
        // Observed frequency over nominal rate: 60 drops in 200 offers at rate 40 give 0.3 / 0.4 =
        // 0.75. Since worstDropShare starts at 1, a lucky ratio above 1 is not recorded.
        const double share = (static_cast<double>(c.dropped) / c.offered) / (c.part->drop_rate / 100.0);
        PassFloor& out = floors[static_cast<std::size_t>(c.floor - 1)];
        out.worstDropShare = std::min(out.worstDropShare, share);
    }
    return floors;
}

DropModel::Campaigns DropModel::Replay(int campaigns, std::uint64_t seed) const {
    Campaigns out;
    out.count = campaigns;
    std::vector<int> createAll, topAll;
    std::vector<std::vector<int>> top(static_cast<std::size_t>(m_WeaponCount));
    std::mt19937_64 random(seed);
    for (int c = 0; c < campaigns; ++c) {
        Save save = FreshSave();
        int created = -1;
        std::vector<int> reached(static_cast<std::size_t>(m_WeaponCount), -1);
        int clears = 0;
        const auto allAt = [&](int grade) {
            return std::all_of(save.grade.begin(), save.grade.end(), [grade](int g) { return g >= grade; });
        };
        // The limit ends a campaign that could otherwise run forever, as when a needed part has
        // rate 0.
        while (!allAt(WeaponUtil::MaxGrade) && clears < c_ClearLimit) {
            Clear(save, MostRewardingFloor(save), random);
            ++clears;
            if (created < 0 && allAt(1)) created = clears;
            for (int i = 0; i < m_WeaponCount; ++i)
                if (reached[static_cast<std::size_t>(i)] < 0 &&
                    save.grade[static_cast<std::size_t>(i)] >= WeaponUtil::MaxGrade)
                    reached[static_cast<std::size_t>(i)] = clears;
        }
        if (!allAt(WeaponUtil::MaxGrade)) ++out.unfinished;
        // A goal not reached is entered as c_ClearLimit, so it pulls the quantiles up instead of
        // vanishing from them. A quantile at the limit therefore means that many clears or more.
        createAll.push_back(created < 0 ? c_ClearLimit : created);
        topAll.push_back(allAt(WeaponUtil::MaxGrade) ? clears : c_ClearLimit);
        for (int i = 0; i < m_WeaponCount; ++i)
            top[static_cast<std::size_t>(i)].push_back(reached[static_cast<std::size_t>(i)] < 0
                                                           ? c_ClearLimit
                                                           : reached[static_cast<std::size_t>(i)]);
    }
    out.createAll = QuantilesOf(std::move(createAll));
    out.topGradeAll = QuantilesOf(std::move(topAll));
    for (auto& values : top)
        out.topGrade.push_back(QuantilesOf(std::move(values)));
    return out;
}
