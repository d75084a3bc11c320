// What the content is held to. The balance tool reports each target with the
// value it measured; the content tests keep them true.
#pragma once

namespace BalanceTargets {

// Sustained damage of every weapon against the median of all weapons at the
// same grade and frame rate.
constexpr double c_LowestShareOfMedian = 0.6;
constexpr double c_HighestShareOfMedian = 1.6;
// The frame rates the damage is measured at: the desktop's and the headset's.
constexpr int c_FrameRates[] = {60, 72};

// Clears for the replaying player to bring every weapon to the top grade.
constexpr int c_MostMedianClears = 80;
constexpr int c_MostP90Clears = 110;

// A first pass shows a part on every floor's result panel more often than not.
constexpr double c_LeastPartShown = 0.5;

// Clear rates of the human-like player.
constexpr double c_LeastFirstFloorClearStart = 0.95;
constexpr double c_MostTopFloorClearStart = 0.30;
constexpr double c_LeastTopFloorClearBest = 0.80;
// From this grade on, the best weapons clear the top floor.
constexpr int c_BestGradeForTopFloor = 4;

}  // namespace BalanceTargets
