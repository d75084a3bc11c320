// elevator-siege-balance: how the shipped content plays, in numbers.
//
//   elevator-siege-balance [--runs N] [--seed N] [--passes N] [--campaigns N]
//                          [--floors A-B] [--loadouts start,2,4,5] [--hz N]
//                          [--trial G,F] [--no-battles] [--json] [--check]
//                          [--trace FILE]
//
// From the master files alone it measures every weapon's sustained damage per
// grade at 60 and 72 frames per second (on the real weapon object), the drop
// candidates of a straight first pass, and the clears a replaying player needs
// to create every weapon and to bring every weapon to the top grade. Then it
// plays seeded battles of the real main scene, floor by floor and loadout by
// loadout, with the human-like player, all in this one process: each cell is
// played by players whose forms are spread evenly from poor to good. It
// reports the clear rate, the time to clear, the hit points left and the
// strikes taken, then how each weapon does on its own on one floor, and ends
// with the targets the content is held to and whether each is met.
//
// A progress line goes to standard error while the battles run; the tables
// (or, with --json, the same as one JSON document) to standard output. With
// --check the exit status is 1 when a target is missed; a bad option or bad
// data exits 2.
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "balance_targets.h"
#include "battle_runner.h"
#include "drop_model.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/weapons/weapon_util.h"
#include "platform/app/trace.h"
#include "platform/core/log.h"
#include "platform/data/data_error.h"
#include "platform/data/text_resources.h"
#include "shipped_content.h"
#include "weapon_rates.h"

namespace {

constexpr const char* c_Program = "elevator-siege-balance";

// Parse changes these defaults in place. The numbers are repeated by hand in c_Usage, so the two
// have to be changed together. A trialGrade of 0 means no trials.
struct Options {
    int runs = 100;
    std::uint64_t seed = 1;
    int passes = 20000;
    int campaigns = 2000;
    int firstFloor = 1;
    int lastFloor = 10;
    std::vector<int> loadouts{0, 2, 4, 5};  // 0: the starting weapons
    int hz = 60;
    int trialGrade = 1;
    int trialFloor = 6;
    bool battles = true;
    bool json = false;
    bool check = false;
    std::string trace;
};

constexpr const char* c_Usage =
    "usage: elevator-siege-balance [options]\n"
    "  --runs N          battles per floor and loadout (default 100)\n"
    "  --seed N          base seed of the battles and the draws (default 1)\n"
    "  --passes N        simulated first passes (default 20000)\n"
    "  --campaigns N     simulated campaigns of the replaying player (default 2000)\n"
    "  --floors A-B      the floors to play (default 1-10)\n"
    "  --loadouts LIST   start and grades, comma-separated (default start,2,4,5)\n"
    "  --hz N            frames per second of the battles (default 60)\n"
    "  --trial G,F       each weapon alone at grade G on floor F (default 1,6; 0 for none)\n"
    "  --no-battles      only the tables from the master files\n"
    "  --json            print one JSON document instead of the tables\n"
    "  --check           exit 1 when a target is missed\n"
    "  --trace FILE      write the trace of every battle played to FILE\n";

// Goes to standard error, so standard output holds nothing but results. Returns the exit status,
// which lets main return the call directly.
int Usage(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n%s", c_Program, message.c_str(), c_Usage);
    return 2;
}

// Succeeds when the whole text is one number that fits T. "12x", an empty text, a leading space or
// plus sign and a value out of range all fail, as does a minus for the unsigned seed. With "12x"
// out has already been set to 12, so callers must not use it after a false.
template <class T>
bool Number(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns the message for the first bad option, or nothing when all were taken. Options apply from
// left to right, so a repeated one replaces the earlier value. After an error o may be half
// changed; main leaves without using it.
std::optional<std::string> Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, or the loop would
        // read the value as an option of its own. When nothing follows it returns false and leaves
        // out as it was.
        const auto value = [&](std::string_view& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--runs") {
            if (!value(v) || !Number(v, o.runs) || o.runs < 1)
                return "--runs needs a whole number of at least 1";
        } else if (arg == "--seed") {
            if (!value(v) || !Number(v, o.seed)) return "--seed needs a whole number";
        } else if (arg == "--passes") {
            if (!value(v) || !Number(v, o.passes) || o.passes < 1)
                return "--passes needs a whole number of at least 1";
        } else if (arg == "--campaigns") {
            if (!value(v) || !Number(v, o.campaigns) || o.campaigns < 1)
                return "--campaigns needs a whole number of at least 1";
        } else if (arg == "--floors") {
            // No dash is found both when the value is missing and when it is a single floor; the
            // test for an empty v below tells them apart. "3" becomes floors 3 to 3, and "2-5"
            // splits into 2 and 5.
            const std::size_t dash = value(v) ? v.find('-') : std::string_view::npos;
            if (dash == std::string_view::npos) {
                if (!v.empty() && Number(v, o.firstFloor)) {
                    o.lastFloor = o.firstFloor;
                } else {
                    return "--floors needs A-B or one floor, between 1 and 10";
                }
            } else if (!Number(v.substr(0, dash), o.firstFloor) || !Number(v.substr(dash + 1), o.lastFloor)) {
                return "--floors needs A-B or one floor, between 1 and 10";
            }
            // Checked once for both forms, after parsing, so "0", "4-2" and "3-11" all end here.
            if (o.firstFloor < 1 || o.lastFloor > DropModel::c_Floors || o.firstFloor > o.lastFloor)
                return "--floors needs A-B with 1 <= A <= B <= 10";
        } else if (arg == "--loadouts") {
            if (!value(v)) return "--loadouts needs a list such as start,2,4,5";
            // The list given replaces the default one instead of adding to it. "start,4" ends as 0
            // and 4, in the order they will be played and printed.
            o.loadouts.clear();
            while (!v.empty()) {
                const std::size_t comma = v.find(',');
                // Without a comma the length is npos, which takes all the rest. An empty item, as
                // in "2,,4", is no number and is refused, but a comma at the very end leaves v
                // empty and simply ends the loop.
                const std::string_view item = v.substr(0, comma);
                int grade = 0;
                if (item == "start") {
                    o.loadouts.push_back(0);
                } else if (Number(item, grade) && grade >= 1 && grade <= WeaponUtil::MaxGrade) {
                    o.loadouts.push_back(grade);
                } else {
                    return fmt::format("--loadouts: \"{}\" is neither start nor a grade from 1 to 5", item);
                }
                v = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
            }
            // Reached with an empty list when the argument itself is an empty string, as the loop
            // then never runs.
            if (o.loadouts.empty()) return "--loadouts needs at least one loadout";
        } else if (arg == "--hz") {
            if (!value(v) || !Number(v, o.hz) || o.hz < 10 || o.hz > 240)
                return "--hz needs a whole number from 10 to 240";
        } else if (arg == "--trial") {
            const std::size_t comma = value(v) ? v.find(',') : std::string_view::npos;
            // "0" has no comma, so it must be tried before the pair is checked. It switches the
            // trials off and leaves trialFloor alone.
            if (v == "0") {
                o.trialGrade = 0;
            } else if (comma == std::string_view::npos || !Number(v.substr(0, comma), o.trialGrade) ||
                       !Number(v.substr(comma + 1), o.trialFloor) || o.trialGrade < 1 ||
                       o.trialGrade > WeaponUtil::MaxGrade || o.trialFloor < 1 ||
                       o.trialFloor > DropModel::c_Floors) {
                return "--trial needs GRADE,FLOOR (grade 1 to 5, floor 1 to 10), or 0";
            }
        } else if (arg == "--no-battles") {
            o.battles = false;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--trace") {
            if (!value(v) || v.empty()) return "--trace needs a file";
            o.trace = std::string(v);
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(c_Usage, stdout);
            // Leaves from inside the loop with success, so options before --help have been checked
            // and those after it are not looked at.
            std::exit(0);
        } else {
            return fmt::format("unknown option '{}'", arg);
        }
    }
    return std::nullopt;
}

// ---- measuring ---------------------------------------------------------------

struct WeaponRow {
    int weaponID;
    int grade;
    // Points into the ShippedContent the rows were measured from, so that object has to outlive
    // them. Main declares it before the rows.
    const WeaponGradeData* line;
    // Keyed by frames per second, as is shareOfMedian; MeasureWeapons fills both for the same
    // rates.
    std::map<int, WeaponRate> byHz;
    std::map<int, double> shareOfMedian;
};

// First builds one row per weapon and grade, then goes over the rows again, because a median needs
// the rates of all weapons at that grade. The raw rates are also handed back through all, from
// which main later picks the loadouts.
std::vector<WeaponRow> MeasureWeapons(const ShippedContent& content, std::vector<WeaponRate>& all) {
    const std::vector<int> rates(std::begin(BalanceTargets::c_FrameRates),
                                 std::end(BalanceTargets::c_FrameRates));
    all = WeaponRates::MeasureAll(content.grades, rates);
    std::vector<WeaponRow> rows;
    // Rows are ordered by weapon, then by grade. PrintTables relies on it: it prints a weapon's
    // name on the grade 1 row and leaves it blank on the rows below.
    for (int id = 1; id <= content.weaponCount; ++id)
        for (int g = 1; g <= WeaponUtil::MaxGrade; ++g) {
            WeaponRow row{id, g, &content.Grade(id, g), {}, {}};
            for (const WeaponRate& r : all)
                if (r.weaponID == id && r.grade == g) row.byHz[r.hz] = r;
            rows.push_back(row);
        }
    for (const int hz : rates)
        for (int g = 1; g <= WeaponUtil::MaxGrade; ++g) {
            // A weapon is compared with others of the same grade at the same frame rate, so higher
            // grades don't shift the middle. For 80, 100, 120 and 140 the median is (100 + 120) /
            // 2 = 110, and the strongest weapon's share is 140 / 110 = 1.27.
            std::vector<double> values;
            for (const WeaponRow& row : rows)
                if (row.grade == g) values.push_back(row.byHz.at(hz).bodyDps);
            std::sort(values.begin(), values.end());
            const std::size_t n = values.size();
            const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
            for (WeaponRow& row : rows)
                if (row.grade == g) row.shareOfMedian[hz] = median > 0 ? row.byHz.at(hz).bodyDps / median : 0;
        }
    return rows;
}

// The result of one floor played with one loadout. The loadout is kept by name, and Evaluate and
// PrintTables find a cell again by floor and name.
struct Cell {
    int floor;
    std::string loadout;
    CellSummary summary;
    // Each battle's player form and whether it cleared, in run order.
    std::vector<double> forms;
    std::vector<bool> outcomes;
};

// On a terminal one line is rewritten in place. When standard error goes to a file or a pipe,
// whole lines are written about ten times per run, so a log doesn't fill up.
class Progress {
public:
    explicit Progress(int total) : m_Total(total), m_Tty(isatty(STDERR_FILENO) != 0) {}
    // done counts from 1. Away from a terminal a line appears when done * 10 / total moves on:
    // with 250 battles at 25, 50, 75 and so on. The total divides here, so it must not be 0 once a
    // battle is reported.
    void Step(int done, int floor, const std::string& loadout) {
        if (m_Tty) {
            // The carriage return goes back to the start of the line, and the padded fields cover
            // what the last, perhaps longer, text left there.
            std::fprintf(stderr, "\rbattles %4d/%d  floor %2d  %-8s", done, m_Total, floor, loadout.c_str());
            std::fflush(stderr);
        } else if (done * 10 / m_Total != (done - 1) * 10 / m_Total || done == m_Total) {
            std::fprintf(stderr, "battles %d/%d (floor %d, %s)\n", done, m_Total, floor, loadout.c_str());
        }
    }
    // Ends the line that was being rewritten, so that later output doesn't run on from it. The
    // plain lines already end in a line break.
    void End() {
        if (m_Tty) std::fprintf(stderr, "\n");
    }

private:
    int m_Total;
    bool m_Tty;
};

// ---- targets -------------------------------------------------------------------

struct Target {
    std::string name;
    // Finished text, shared by the table and the JSON document. It may be rounded while met is
    // judged on the exact value: a clear rate of 0.896 reads "90 %" and still misses a limit of
    // 0.9.
    std::string measured;
    bool met;
};

// The targets from the master files are judged on every run. Those about battles are added when
// their cells were played, so --no-battles or a narrower --floors or --loadouts shortens the list,
// and --check judges what is left. Trials have no target.
std::vector<Target> Evaluate(const std::vector<WeaponRow>& weapons,
                             const std::vector<DropModel::PassFloor>& pass,
                             const DropModel::Campaigns& replay, const std::vector<Cell>& cells) {
    using namespace BalanceTargets;
    std::vector<Target> out;

    int noCandidate = 0, hiddenPanels = 0;
    double leastShown = 1.0;
    for (const auto& f : pass) {
        // Judged by the fewest candidates, not the mean, so a good average can't hide a floor that
        // sometimes offers nothing. In the next line a share exactly at the limit counts as hidden
        // too.
        noCandidate += f.fewestCandidates < 1 ? 1 : 0;
        hiddenPanels += f.partShown <= c_LeastPartShown ? 1 : 0;
        leastShown = std::min(leastShown, f.partShown);
    }
    out.push_back({"every floor offers a drop candidate on a first pass",
                   fmt::format("{} floors without", noCandidate), noCandidate == 0});
    out.push_back({"every first-pass result panel shows a part more often than not",
                   fmt::format("least {:.0f} %", leastShown * 100), hiddenPanels == 0});
    out.push_back({fmt::format("every weapon to grade 5: median <= {}", c_MostMedianClears),
                   fmt::format("{} clears", replay.topGradeAll.median),
                   replay.topGradeAll.median <= c_MostMedianClears});
    out.push_back({fmt::format("every weapon to grade 5: 90th percentile <= {}", c_MostP90Clears),
                   fmt::format("{} clears", replay.topGradeAll.p90),
                   replay.topGradeAll.p90 <= c_MostP90Clears});

    // Both start where the first share will normally replace them. They then hold the extremes
    // over all weapons, grades and frame rates, so a single outlier is enough to miss the target.
    double low = 1e9, high = 0;
    int flat = 0;
    for (const WeaponRow& row : weapons)
        for (const auto& [hz, share] : row.shareOfMedian) {
            low = std::min(low, share);
            high = std::max(high, share);
        }
    for (const WeaponRow& row : weapons) {
        // Grade 1 has no grade below it to compare with.
        if (row.grade == 1) continue;
        // Finds the same weapon one grade lower and compares the two at each frame rate. Equal
        // damage counts as no rise, and a step that fails at both 60 and 72 Hz is counted twice.
        for (const WeaponRow& prev : weapons)
            if (prev.weaponID == row.weaponID && prev.grade == row.grade - 1)
                for (const auto& [hz, rate] : row.byHz)
                    flat += rate.bodyDps > prev.byHz.at(hz).bodyDps ? 0 : 1;
    }
    out.push_back({fmt::format("sustained damage within {}-{} x the median at every grade",
                               c_LowestShareOfMedian, c_HighestShareOfMedian),
                   fmt::format("{:.2f}-{:.2f}", low, high),
                   low >= c_LowestShareOfMedian && high <= c_HighestShareOfMedian});
    out.push_back({"every grade step raises sustained damage at 60 and 72 Hz",
                   fmt::format("{} steps do not", flat), flat == 0});

    // Returns null for a cell that was not played, and the callers then leave the target out
    // without a word. The names asked for, "start" and "grade N", must therefore be spelt exactly
    // as the loadouts carry them.
    const auto cell = [&](int floor, const std::string& loadout) -> const CellSummary* {
        for (const Cell& c : cells)
            if (c.floor == floor && c.loadout == loadout) return &c.summary;
        return nullptr;
    };
    if (const CellSummary* s = cell(1, "start"))
        out.push_back({fmt::format("floor 1, starting weapons: clear rate >= {:.0f} %",
                                   c_LeastFirstFloorClearStart * 100),
                       fmt::format("{:.0f} %", s->clearRate * 100),
                       s->clearRate >= c_LeastFirstFloorClearStart});
    // An upper limit, unlike the other clear rate targets: here a rate that is too high is the
    // miss.
    if (const CellSummary* s = cell(10, "start"))
        out.push_back({fmt::format("floor 10, starting weapons: clear rate <= {:.0f} %",
                                   c_MostTopFloorClearStart * 100),
                       fmt::format("{:.0f} %", s->clearRate * 100),
                       s->clearRate <= c_MostTopFloorClearStart});
    // One target per grade from c_BestGradeForTopFloor up, and each needs its own loadout played
    // on floor 10.
    for (int g = c_BestGradeForTopFloor; g <= WeaponUtil::MaxGrade; ++g)
        if (const CellSummary* s = cell(10, fmt::format("grade {}", g)))
            out.push_back({fmt::format("floor 10, best weapons at grade {}: clear rate >= {:.0f} %", g,
                                       c_LeastTopFloorClearBest * 100),
                           fmt::format("{:.0f} %", s->clearRate * 100),
                           s->clearRate >= c_LeastTopFloorClearBest});
    // Each floor is held against the last one played before it, and an equal rate counts as not
    // falling. Rates of 0.9, 0.8 and 0.8 give one floor that doesn't fall.
    int rises = 0, played = 0;
    const CellSummary* previous = nullptr;
    for (int floor = 1; floor <= DropModel::c_Floors; ++floor) {
        const CellSummary* s = cell(floor, "start");
        if (!s) continue;
        ++played;
        if (previous && s->clearRate >= previous->clearRate) ++rises;
        previous = s;
    }
    // A single floor has nothing to be compared with, so it would meet the target without proving
    // anything.
    if (played > 1)
        out.push_back({"starting weapons: the clear rate falls floor by floor",
                       fmt::format("{} floors do not fall", rises), rises == 0});
    return out;
}

// ---- printing ------------------------------------------------------------------

std::string WeaponName(int id) {
    // Read once, at the first call, and kept for the rest of the run. That call comes after main
    // has found the assets and loaded the content. IDs start at 1 and the list at 0; an ID outside
    // the list gets a made-up name such as "weapon 12" instead of reading past the end.
    static const std::vector<WeaponData> list = WeaponCatalogue::WeaponDataList();
    return id >= 1 && id <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(id - 1)].Name
                                                          : fmt::format("weapon {}", id);
}

// Gives main and sub weapon with their grades, in the form "name 4 + name 4". grades is indexed by
// weapon ID minus one, so both IDs must be at least 1.
std::string Describe(const Loadout& l) {
    return fmt::format("{} {} + {} {}", WeaponName(l.mainWeaponID),
                       l.grades[static_cast<std::size_t>(l.mainWeaponID - 1)], WeaponName(l.subWeaponID),
                       l.grades[static_cast<std::size_t>(l.subWeaponID - 1)]);
}

// Prints the sections in a fixed order and does no measuring of its own. The battle and trial
// sections are left out when their lists are empty.
void PrintTables(const Options& o, const std::vector<WeaponRow>& weapons,
                 const std::vector<DropModel::PassFloor>& pass, const DropModel::Campaigns& replay,
                 const std::vector<Loadout>& loadouts, const std::vector<Cell>& cells,
                 const std::vector<Cell>& trials, const std::vector<Target>& targets, int weaponCount) {
    fmt::print(
        "Sustained damage per second on the body (the head takes twice as much), measured on the weapon "
        "objects\n");
    fmt::print("{:<15} {:>5} {:>4} {:>8} {:>6} |{:>7} {:>7} {:>6} {:>6} |{:>7} {:>7} {:>6} {:>6}\n", "weapon",
               "grade", "mag", "interval", "reach", "60 Hz:", "reload", "dps", "x med", "72 Hz:", "reload",
               "dps", "x med");
    for (const WeaponRow& row : weapons) {
        // The two columns are fixed at 60 and 72, and at() throws for a missing key, so
        // BalanceTargets::c_FrameRates has to keep both rates.
        const WeaponRate& a = row.byHz.at(60);
        const WeaponRate& b = row.byHz.at(72);
        // A range above 0 marks a close-combat weapon, for which a dash stands in place of a
        // magazine size.
        const std::string mag = row.line->range > 0 ? "-" : fmt::format("{}", row.line->magazine_count);
        // How far its hits land: a close-combat weapon's range, a gun's reach.
        const float reach = row.line->range > 0 ? row.line->range : row.line->reach;
        fmt::print(
            "{:<15} {:>5} {:>4} {:>8.3f} {:>6} |{:>4} fr {:>6.2f}s {:>6.0f} {:>6.2f} |{:>4} fr {:>6.2f}s "
            "{:>6.0f} {:>6.2f}\n",
            row.grade == 1 ? WeaponName(row.weaponID) : "", row.grade, mag, row.line->shoot_interval,
            reach > 0 ? fmt::format("{:.2f}", reach) : "any", a.intervalFrames,
            a.reloadSeconds, a.bodyDps, row.shareOfMedian.at(60), b.intervalFrames, b.reloadSeconds,
            b.bodyDps, row.shareOfMedian.at(72));
    }

    fmt::print("\nDrops on a straight first pass, floors 1 to 10 from a fresh save ({} passes)\n", o.passes);
    fmt::print("{:>5} {:>10} {:>10} {:>11} {:>10} {:>16}\n", "floor", "candidates", "(fewest)", "part shown",
               "parts", "worst drop/rate");
    for (const auto& f : pass)
        fmt::print("{:>5} {:>10.2f} {:>10} {:>10.0f}% {:>10.2f} {:>15.0f}%\n", f.floor, f.meanCandidates,
                   f.fewestCandidates, f.partShown * 100, f.meanParts, f.worstDropShare * 100);

    fmt::print("\nClears for a player who always replays the most rewarding floor ({} campaigns)\n",
               replay.count);
    fmt::print("{:<30} {:>7} {:>7}\n", "", "median", "90th %");
    fmt::print("{:<30} {:>7} {:>7}\n", "create every weapon", replay.createAll.median, replay.createAll.p90);
    fmt::print("{:<30} {:>7} {:>7}\n", "every weapon at grade 5", replay.topGradeAll.median,
               replay.topGradeAll.p90);
    // topGrade is in weapon-ID order starting at index 0, hence the i + 1 for the name.
    for (int i = 0; i < weaponCount; ++i)
        fmt::print("{:<30} {:>7} {:>7}\n", fmt::format("  {} at grade 5", WeaponName(i + 1)),
                   replay.topGrade[static_cast<std::size_t>(i)].median,
                   replay.topGrade[static_cast<std::size_t>(i)].p90);
    if (replay.unfinished > 0)
        fmt::print("({} campaigns stopped at {} clears)\n", replay.unfinished, DropModel::c_ClearLimit);

    if (!cells.empty()) {
        fmt::print("\nBattles with the human-like player, {} per floor and loadout at {} Hz\n", o.runs, o.hz);
        for (const Loadout& l : loadouts)
            fmt::print("  {:<8} {}\n", l.name, Describe(l));
        fmt::print(
            "clear: share cleared; time: median seconds to clear; hp: mean hit points left at a clear;\n"
            "strikes: mean strikes taken per battle\n");
        fmt::print("{:>5}", "floor");
        for (const Loadout& l : loadouts)
            fmt::print(" | {:^27}", l.name);
        fmt::print("\n{:>5}", "");
        for (std::size_t i = 0; i < loadouts.size(); ++i)
            fmt::print(" | {:>6} {:>6} {:>5} {:>7}", "clear", "time", "hp", "strikes");
        fmt::print("\n");
        // Cells are stored loadout by loadout, but the table has a row per floor, so each one is
        // looked up by floor and name. The loadouts are walked in the order of the heading to keep
        // the columns under their names.
        for (int floor = o.firstFloor; floor <= o.lastFloor; ++floor) {
            fmt::print("{:>5}", floor);
            for (const Loadout& l : loadouts)
                for (const Cell& c : cells)
                    if (c.floor == floor && c.loadout == l.name)
                        fmt::print(" | {:>5.0f}% {:>6.1f} {:>5.0f} {:>7.1f}", c.summary.clearRate * 100,
                                   c.summary.medianClearSeconds, c.summary.meanHpLeft, c.summary.meanStrikes);
            fmt::print("\n");
        }
        fmt::print("aim:");
        for (const Loadout& l : loadouts) {
            // Averages the cells' shares, not the single shots, so each floor weighs the same
            // however many shots were fired there. Shares of 0.6 and 0.4 give 50 %.
            double hit = 0, head = 0;
            int n = 0;
            for (const Cell& c : cells)
                if (c.loadout == l.name) {
                    hit += c.summary.hitShare;
                    head += c.summary.headShare;
                    ++n;
                }
            if (n > 0)
                fmt::print(" {}: {:.0f} % of shots hit, {:.0f} % of hits on the head;", l.name, hit / n * 100,
                           head / n * 100);
        }
        fmt::print("\n");
    }

    if (!trials.empty()) {
        fmt::print("\nEach weapon on its own (never swapped) at grade {} on floor {}, {} battles each\n",
                   o.trialGrade, o.trialFloor, o.runs);
        fmt::print("{:<15} {:>6} {:>6} {:>5} {:>7} {:>6} {:>6}\n", "weapon", "clear", "time", "hp", "strikes",
                   "hit", "head");
        // Entry i belongs to weapon i + 1, because main plays the trials in ID order without
        // leaving any out.
        for (std::size_t i = 0; i < trials.size(); ++i) {
            const CellSummary& c = trials[i].summary;
            fmt::print("{:<15} {:>5.0f}% {:>6.1f} {:>5.0f} {:>7.1f} {:>5.0f}% {:>5.0f}%\n",
                       WeaponName(static_cast<int>(i) + 1), c.clearRate * 100, c.medianClearSeconds,
                       c.meanHpLeft, c.meanStrikes, c.hitShare * 100, c.headShare * 100);
        }
    }

    fmt::print("\nTargets\n");
    for (const Target& t : targets)
        fmt::print("  {:<6} {:<62} {}\n", t.met ? "met" : "MISSED", t.name, t.measured);
}

// Carries the same results as the tables, but with shares as plain fractions and without the
// rounding: 0.853 where the table says 85 %. The keys are what a reading program depends on, so
// renaming one breaks it.
nlohmann::json Json(const Options& o, const std::vector<WeaponRow>& weapons,
                    const std::vector<DropModel::PassFloor>& pass, const DropModel::Campaigns& replay,
                    const std::vector<Loadout>& loadouts, const std::vector<Cell>& cells,
                    const std::vector<Cell>& trials, const std::vector<Target>& targets, int weaponCount) {
    using nlohmann::json;
    json out;
    // A pair that starts with a string becomes a key and its value. The two floor numbers form a
    // pair without a string and so become an array, such as [1, 10].
    out["settings"] = {{"runs", o.runs},           {"seed", o.seed}, {"passes", o.passes},
                       {"campaigns", o.campaigns}, {"hz", o.hz},     {"floors", {o.firstFloor, o.lastFloor}}};
    json w = json::array();
    for (const WeaponRow& row : weapons) {
        // Starts as an object because the frame rates become its keys, and JSON keys are strings,
        // hence to_string.
        json rates = json::object();
        for (const auto& [hz, r] : row.byHz)
            rates[std::to_string(hz)] = {{"interval_frames", r.intervalFrames},
                                         {"reload_seconds", r.reloadSeconds},
                                         {"shots_per_second", r.shotsPerSecond},
                                         {"body_dps", r.bodyDps},
                                         {"share_of_median", row.shareOfMedian.at(hz)}};
        w.push_back({{"weapon_id", row.weaponID},
                     {"name", WeaponName(row.weaponID)},
                     {"grade", row.grade},
                     {"magazine_count", row.line->magazine_count},
                     {"shoot_interval", row.line->shoot_interval},
                     {"damage_power", row.line->damage_power},
                     {"range", row.line->range},
                     {"reach", row.line->reach},
                     {"rates", rates}});
    }
    out["weapons"] = w;
    json p = json::array();
    for (const auto& f : pass)
        p.push_back({{"floor", f.floor},
                     {"mean_candidates", f.meanCandidates},
                     {"fewest_candidates", f.fewestCandidates},
                     {"part_shown", f.partShown},
                     {"mean_parts", f.meanParts},
                     {"worst_drop_share", f.worstDropShare}});
    out["first_pass"] = p;
    json perWeapon = json::array();
    for (int i = 0; i < weaponCount; ++i)
        perWeapon.push_back({{"weapon_id", i + 1},
                             {"median", replay.topGrade[static_cast<std::size_t>(i)].median},
                             {"p90", replay.topGrade[static_cast<std::size_t>(i)].p90}});
    out["replay"] = {
        {"campaigns", replay.count},
        {"create_all", {{"median", replay.createAll.median}, {"p90", replay.createAll.p90}}},
        {"top_grade_all", {{"median", replay.topGradeAll.median}, {"p90", replay.topGradeAll.p90}}},
        {"top_grade", perWeapon},
        {"unfinished", replay.unfinished}};
    json l = json::array();
    for (const Loadout& x : loadouts)
        l.push_back(
            {{"name", x.name}, {"grades", x.grades}, {"main", x.mainWeaponID}, {"sub", x.subWeaponID}});
    const auto cellsJson = [](const std::vector<Cell>& list) {
        // Made an array from the start, so a run without battles gives an empty list here and not
        // null.
        json c = json::array();
        for (const Cell& x : list)
            c.push_back({{"floor", x.floor},
                         {"loadout", x.loadout},
                         {"runs", x.summary.runs},
                         {"clears", x.summary.clears},
                         {"timeouts", x.summary.timeouts},
                         {"clear_rate", x.summary.clearRate},
                         {"median_clear_seconds", x.summary.medianClearSeconds},
                         {"mean_hp_left", x.summary.meanHpLeft},
                         {"mean_strikes", x.summary.meanStrikes},
                         {"hit_share", x.summary.hitShare},
                         {"head_share", x.summary.headShare},
                         {"forms", x.forms},
                         {"outcomes", x.outcomes}});
        return c;
    };
    out["battles"] = {{"loadouts", l}, {"cells", cellsJson(cells)}};
    // Trials use the same layout as battle cells, with the weapon's ID added from its position in
    // the list.
    json t0 = cellsJson(trials);
    for (std::size_t i = 0; i < trials.size(); ++i)
        t0[i]["weapon_id"] = static_cast<int>(i) + 1;
    out["trials"] = {{"grade", o.trialGrade}, {"floor", o.trialFloor}, {"cells", t0}};
    json t = json::array();
    for (const Target& x : targets)
        t.push_back({{"target", x.name}, {"measured", x.measured}, {"met", x.met}});
    out["targets"] = t;
    return out;
}

}  // namespace

// Tables come first, then the battles if wanted, then the targets over both, then the output. Bad
// options, missing or bad data and a trace that can't be opened all return 2, which keeps them
// apart from the 1 of a missed target.
int main(int argc, char** argv) {
    Options options;
    if (const auto error = Parse(argc, argv, options)) return Usage(*error);

    // Has to come before the load, which reads from the folder found here.
    if (!platform::TextResources::Locate()) {
        std::fprintf(stderr, "%s: cannot find the assets folder (set ELEVATOR_SIEGE_ASSETS to name it)\n",
                     c_Program);
        return 2;
    }
    // Information lines (a loaded script's text, a push strength) are for the
    // trace; warnings and errors of the game go to standard error.
    platform::Log::SetStderrLevel(platform::LogLevel::Warning);
    // Declared outside the try block because the weapon rows point into it and are used until the
    // end of main.
    ShippedContent content;
    try {
        content = ShippedContent::Load();
    } catch (const platform::DataError& e) {
        std::fprintf(stderr, "%s: %s\n", c_Program, e.what());
        return 2;
    }

    std::vector<WeaponRate> rates;
    // Fills rates as well, which the choice of loadouts below is made from.
    const std::vector<WeaponRow> weapons = MeasureWeapons(content, rates);
    const DropModel drops(content.parts, content.weaponCount, WeaponUtil::DefaultWeaponMaxID);
    const auto pass = drops.FirstPass(options.passes, options.seed);
    const auto replay = drops.Replay(options.campaigns, options.seed);

    // These three stay empty with --no-battles. PrintTables then skips its battle sections and
    // Evaluate its battle targets, with no further test of the option.
    std::vector<Loadout> loadouts;
    std::vector<Cell> cells;
    std::vector<Cell> trials;  // in weapon-ID order
    if (options.battles) {
        // Loadouts are chosen from the 60 Hz figures whatever --hz says, so runs at different
        // frame rates play the same weapons and can be compared.
        std::vector<WeaponRate> at60;
        for (const WeaponRate& r : rates)
            if (r.hz == 60) at60.push_back(r);
        // 0 is what Parse stores for "start"; any other value is a grade.
        for (const int g : options.loadouts)
            loadouts.push_back(g == 0 ? content.Starting(at60) : content.Best(g, at60));
        const HumanPlayer::Form form;
        std::FILE* trace = nullptr;
        if (!options.trace.empty()) {
            // Opened before the first battle, so a path that can't be written ends the run at once
            // and not after a long wait. With --no-battles the option has no effect.
            trace = std::fopen(options.trace.c_str(), "w");
            if (!trace) {
                std::fprintf(stderr, "%s: cannot write the trace %s\n", c_Program, options.trace.c_str());
                return 2;
            }
            platform::Trace::SetOutput(trace);
        }
        std::vector<Loadout> trialLoadouts;
        // With a trialGrade of 0 the list stays empty, and so no trial is counted, played or
        // printed.
        if (options.trialGrade > 0)
            for (int id = 1; id <= content.weaponCount; ++id)
                trialLoadouts.push_back(content.Trial(id, options.trialGrade));
        BattleRunner runner(options.hz);
        const int floors = options.lastFloor - options.firstFloor + 1;
        // Must match the number of battles really played, or the progress ends early or runs past
        // the total. With the defaults and, say, 8 weapons it is (10 * 4 + 8) * 100 = 4800.
        Progress progress(
            (floors * static_cast<int>(loadouts.size()) + static_cast<int>(trialLoadouts.size())) *
            options.runs);
        int done = 0;
        // Plays one cell and is used for battles and trials alike. Form, number of runs and seed
        // are the same for each cell, so what is passed in differs by floor and loadout alone.
        // done is captured by reference and counts on across cells.
        const auto play = [&](int floor, const Loadout& loadout) {
            const std::vector<BattleResult> results =
                runner.PlayCell(floor, loadout, form, options.runs, options.seed, [&] {
                    progress.Step(++done, floor, loadout.name);
                    platform::Trace::FlushOutput();
                });
            Cell cell{floor, loadout.name, Summarize(results), {}, {}};
            // Form and outcome are added together, so the same index in both lists means the same
            // battle.
            for (const BattleResult& r : results) {
                cell.forms.push_back(r.form);
                cell.outcomes.push_back(r.cleared);
            }
            return cell;
        };
        for (const Loadout& loadout : loadouts)
            for (int floor = options.firstFloor; floor <= options.lastFloor; ++floor)
                cells.push_back(play(floor, loadout));
        for (const Loadout& loadout : trialLoadouts)
            trials.push_back(play(options.trialFloor, loadout));
        progress.End();
        if (trace) {
            // The trace has to let go of the file before it is closed, or a later trace line would
            // be written to a closed file.
            platform::Trace::SetOutput(nullptr);
            std::fclose(trace);
        }
    }

    // Judged after the battles so that their cells are included; with none played, the targets
    // from the master files remain.
    const std::vector<Target> targets = Evaluate(weapons, pass, replay, cells);
    if (options.json) {
        fmt::print("{}\n",
                   Json(options, weapons, pass, replay, loadouts, cells, trials, targets, content.weaponCount)
                       .dump(2));
    } else {
        PrintTables(options, weapons, pass, replay, loadouts, cells, trials, targets, content.weaponCount);
    }
    // Worked out after the results are printed, so a failed --check still shows which target was
    // missed. Without --check a miss appears in the output but the exit status stays 0.
    const bool allMet = std::all_of(targets.begin(), targets.end(), [](const Target& t) { return t.met; });
    return options.check && !allMet ? 1 : 0;
}
