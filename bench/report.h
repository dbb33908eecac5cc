#pragma once

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

namespace tindrell::bench {

template <class Work>
double milliseconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

inline double median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

/// Prints one row of the table. support/report.js prints the same for the scripts.
inline void report(std::string_view work, double measured, double floor, double limit,
                   std::string_view unit = "ms") {
  const double ratio = measured / floor;
  fmt::print("| {} | {:.2f} {} | {:.2f} {} | {:.2f} | {} | {} |\n", work, measured, unit, floor,
             unit, ratio, limit, ratio <= limit ? "ok" : "MISSED");
}

/// Times the work and its floor in turns, so that a change in load hits both, and reports medians.
template <class Work, class Floor>
void compare(std::string_view name, double limit, int rounds, Work work, Floor floor) {
  std::vector<double> measured;
  std::vector<double> floors;
  for (int round = 0; round < rounds; ++round) {
    measured.push_back(milliseconds(work));
    floors.push_back(milliseconds(floor));
  }
  report(name, median(measured), median(floors), limit);
}

}  // namespace tindrell::bench
