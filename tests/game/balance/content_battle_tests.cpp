// The clear-rate targets, played: seeded battles of the real main scene with
// the human-like player, a few per cell, the players' forms spread evenly
// from poor to good. The same content gives the same battles, so a content
// edit that breaks a target fails here.
//
// Thirty battles cannot tell one floor from the next (elevator-siege-balance
// plays a hundred and shows the fall floor by floor): here the starting
// weapons must clear less of each pair of floors than of the pair below, and
// no floor more than two battles more than the floor below it.
//
// Under AddressSanitizer a battle takes many times as long; there each test
// plays two battles and checks only that they come to an end.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <vector>

#include "balance_targets.h"
#include "battle_runner.h"
#include "platform/core/log.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"
#include "shipped_content.h"
#include "weapon_rates.h"

#if defined(__SANITIZE_ADDRESS__)
#define ES_BALANCE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ES_BALANCE_SANITIZED 1
#endif
#endif
#ifndef ES_BALANCE_SANITIZED
#define ES_BALANCE_SANITIZED 0
#endif

namespace {

using namespace BalanceTargets;

constexpr std::uint64_t c_Seed = 1;
constexpr bool c_Sanitized = ES_BALANCE_SANITIZED;

class ContentBattleTest : public ::testing::Test, public platform::LogSink {
protected:
    void SetUp() override {
        m_PreviousRoot = platform::TextResources::Root();
        platform::TextResources::SetRoot(ES_SOURCE_ASSETS_DIR);
        platform::Log::SetEchoToStderr(false);
        platform::Log::AddSink(this);
        m_Content = ShippedContent::Load();
        for (const WeaponRate& r : WeaponRates::MeasureAll(m_Content.grades, {60}))
            m_Rates.push_back(r);
        m_Runner = std::make_unique<BattleRunner>(60);
    }
    void TearDown() override {
        m_Runner.reset();
        platform::StoredSettings::Get().ResetInMemory();
        platform::Log::RemoveSink(this);
        platform::Log::SetEchoToStderr(true);
        EXPECT_TRUE(m_Errors.empty()) << m_Errors.size() << " errors logged, the first: " << m_Errors.front();
        platform::TextResources::SetRoot(m_PreviousRoot);
    }

    // `runs` battles, or two under AddressSanitizer.
    CellSummary Play(int floor, const Loadout& loadout, int runs) {
        const auto results =
            m_Runner->PlayCell(floor, loadout, HumanPlayer::Form(), c_Sanitized ? 2 : runs, c_Seed);
        const CellSummary summary = Summarize(results);
        EXPECT_EQ(summary.timeouts, 0)
            << "floor " << floor << ", " << loadout.name << ": a battle never ended";
        return summary;
    }

    void OnLog(platform::LogLevel level, std::string_view text) override {
        if (level == platform::LogLevel::Error) m_Errors.emplace_back(text);
    }

    std::filesystem::path m_PreviousRoot;
    std::vector<std::string> m_Errors;
    ShippedContent m_Content;
    std::vector<WeaponRate> m_Rates;
    std::unique_ptr<BattleRunner> m_Runner;
};

TEST_F(ContentBattleTest, TheStartingWeaponsFloorByFloor) {
    const Loadout start = m_Content.Starting(m_Rates);
    constexpr int c_Runs = 30;
    std::vector<double> rates;
    for (int floor = 1; floor <= 10; ++floor) {
        rates.push_back(Play(floor, start, c_Runs).clearRate);
        if (c_Sanitized) return;
    }
    SCOPED_TRACE(fmt::format("clear rates of floors 1 to 10: {:.2f}", fmt::join(rates, " ")));
    EXPECT_GE(rates.front(), c_LeastFirstFloorClearStart);
    EXPECT_LE(rates.back(), c_MostTopFloorClearStart);
    for (std::size_t f = 1; f < rates.size(); ++f)
        EXPECT_LE(rates[f], rates[f - 1] + 2.0 / c_Runs + 1e-9)
            << "floor " << f + 1 << " against floor " << f;
    for (std::size_t f = 2; f + 1 < rates.size(); f += 2)
        EXPECT_LT(rates[f] + rates[f + 1], rates[f - 2] + rates[f - 1])
            << "floors " << f + 1 << "-" << f + 2 << " against floors " << f - 1 << "-" << f;
}

TEST_F(ContentBattleTest, TheBestWeaponsClearTheTopFloor) {
    for (int grade = c_BestGradeForTopFloor; grade <= 5; ++grade) {
        const Loadout best = m_Content.Best(grade, m_Rates);
        SCOPED_TRACE(best.name);
        const CellSummary s = Play(10, best, 10);
        if (!c_Sanitized) {
            EXPECT_GE(s.clearRate, c_LeastTopFloorClearBest);
        }
    }
}

}  // namespace
