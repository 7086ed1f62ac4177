#pragma once
// Benchmark budgets: each benchmark's goal, stated beside its BENCHMARK line
// in one line of its own, and checked by `make bench`, which prints every
// figure against its goal after the runs.
//
//   BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);
//   SAWDASH_BUDGET("BM_LevelFrame", "ms", 0.5);                 // time an iteration
//   SAWDASH_BUDGET("BM_RenderLevelView", "draw_calls", 150);    // a counter
//   SAWDASH_BUDGET("BM_TweenUpdate/1000", "us", 100);           // one argument of several
//   SAWDASH_RATIO_BUDGET("BM_TweenUpdate/1000", "BM_TweenFloor/1000", 2.0);  // against another
//
// The name is the benchmark's function, or the function and its arguments.
// The figure is a time unit ("ns", "us", "ms", "s": the time an iteration
// takes, real time when the benchmark uses real time, otherwise CPU time) or
// the name of one of its counters. A goal is the most the figure may be. A
// ratio goal is the most an iteration may take as a multiple of another
// benchmark's iteration (both in the same binary, on the same machine).
#include <string>
#include <vector>

namespace sawdash::bench {

struct Budget {
  const char* benchmark;
  const char* figure;
  double goal;
  const char* file;
  int line;
  const char* against = nullptr;  // a ratio goal: the benchmark this one is measured against
};

/// Adds a budget (SAWDASH_BUDGET does, at start-up); returns true.
bool AddBudget(const Budget& budget);
const std::vector<Budget>& Budgets();

}  // namespace sawdash::bench

#define SAWDASH_BUDGET_CAT2(a, b) a##b
#define SAWDASH_BUDGET_CAT(a, b) SAWDASH_BUDGET_CAT2(a, b)
#define SAWDASH_BUDGET(benchmark, figure, goal)                                      \
  [[maybe_unused]] static const bool SAWDASH_BUDGET_CAT(sawdash_budget_, __LINE__) = \
      ::sawdash::bench::AddBudget({benchmark, figure, static_cast<double>(goal), __FILE__, __LINE__})
#define SAWDASH_RATIO_BUDGET(benchmark, against, goal)                               \
  [[maybe_unused]] static const bool SAWDASH_BUDGET_CAT(sawdash_budget_, __LINE__) = \
      ::sawdash::bench::AddBudget({benchmark, "x", static_cast<double>(goal), __FILE__, __LINE__, against})
