// The benchmark binary: runs the benchmarks as Google Benchmark does, then
// prints each budgeted figure against its goal (Budget.h). With
// SAWDASH_BENCH_STRICT=1 in the environment a missed goal fails the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/Budget.h"

namespace sawdash::bench {
namespace {

std::vector<Budget>& Table() {
  static std::vector<Budget> table;
  return table;
}

// Seconds in one of the time units a goal may be given in; 0 for a counter.
double UnitSeconds(const std::string& figure) {
  if (figure == "ns") return 1e-9;
  if (figure == "us") return 1e-6;
  if (figure == "ms") return 1e-3;
  if (figure == "s") return 1.0;
  return 0.0;
}

bool IsRealTime(const benchmark::BenchmarkReporter::Run& run) {
  return run.run_name.time_type.find("real_time") != std::string::npos;
}

// An iteration's time in seconds: real time when the benchmark uses it, otherwise CPU time.
double IterationSeconds(const benchmark::BenchmarkReporter::Run& run) {
  const double t = IsRealTime(run) ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
  return t / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

// Shows the runs as the chosen format does and keeps them for the budgets.
class BudgetReporter : public benchmark::BenchmarkReporter {
 public:
  /// The table goes to `out` (stderr when the runs are printed as JSON or CSV, not to spoil them).
  BudgetReporter(benchmark::BenchmarkReporter* display, std::FILE* out) : display_(display), out_(out) {}

  bool ReportContext(const Context& context) override {
    display_->SetOutputStream(&GetOutputStream());
    display_->SetErrorStream(&GetErrorStream());
    return display_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    display_->ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool aggregate = r.run_type == Run::RT_Aggregate;
      if (aggregate && r.aggregate_name != "median") continue;
      const std::string name =
          r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      // With repetitions, the median stands for the benchmark.
      if (aggregate || !medians_.count(name)) runs_[name] = r;
      if (aggregate) medians_.insert(name);
    }
  }
  void Finalize() override { display_->Finalize(); }

  // Prints the table; returns the number of goals missed.
  int PrintBudgets() const {
    int goals = 0, met = 0;
    std::set<std::string> budgeted;
    std::string notRun;
    std::fprintf(out_, "\n%-40s %-24s %12s %12s\n", "benchmark", "figure", "measured", "goal at most");
    for (const Budget& b : Budgets()) {
      bool ran = false;
      for (const auto& [name, run] : runs_) {
        if (name != b.benchmark && run.run_name.function_name != b.benchmark) continue;
        std::string figure = b.figure;
        double value = 0;
        if (b.against) {
          const auto base = runs_.find(b.against);
          if (base == runs_.end()) continue;  // counted as not run below
          budgeted.insert(b.against);         // a baseline needs no goal of its own
          value = IterationSeconds(run) / IterationSeconds(base->second);
          figure = std::string("x ") + b.against;
        } else if (const double unit = UnitSeconds(b.figure); unit > 0) {
          value = IterationSeconds(run) / unit;
          figure += IsRealTime(run) ? " real" : " cpu";
        } else if (auto c = run.counters.find(b.figure); c != run.counters.end()) {
          value = c->second.value;
        } else {
          ran = true;
          budgeted.insert(name);
          ++goals;
          std::fprintf(out_, "%-40s %-24s %12s %12g  MISSED: no such counter (%s:%d)\n", name.c_str(),
                       b.figure, "-", b.goal, b.file, b.line);
          continue;
        }
        ran = true;
        budgeted.insert(name);
        ++goals;
        const bool ok = value <= b.goal;
        met += ok ? 1 : 0;
        std::fprintf(out_, "%-40s %-24s %12.4g %12.4g  %s\n", name.c_str(), figure.c_str(), value, b.goal,
                     ok ? "ok" : "MISSED");
      }
      if (!ran)
        notRun += std::string(notRun.empty() ? "" : ", ") + b.benchmark +
                  (b.against ? std::string(" against ") + b.against : "");
    }
    // Filtered out, or a goal naming no benchmark.
    if (!notRun.empty()) std::fprintf(out_, "goals of benchmarks not run: %s\n", notRun.c_str());
    for (const auto& [name, run] : runs_)
      if (!budgeted.count(name)) std::fprintf(out_, "%-40s no goal stated\n", name.c_str());
    std::fprintf(out_, "%d of %d goals met\n", met, goals);
    return goals - met;
  }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  std::map<std::string, Run> runs_;
  std::set<std::string> medians_;
  std::FILE* out_;
};

}  // namespace

bool AddBudget(const Budget& budget) {
  Table().push_back(budget);
  return true;
}

const std::vector<Budget>& Budgets() { return Table(); }

}  // namespace sawdash::bench

int main(int argc, char** argv) {
  bool machineReadable = false, interleaving = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    machineReadable = machineReadable || a == "--benchmark_format=json" || a == "--benchmark_format=csv";
    interleaving = interleaving || a.rfind("--benchmark_enable_random_interleaving", 0) == 0;
  }
  // Repetitions run in a shuffled order, so that the two sides of a ratio
  // goal meet the same moments of a shared machine.
  std::vector<char*> args(argv, argv + argc);
  std::string shuffle = "--benchmark_enable_random_interleaving=true";
  if (!interleaving) args.insert(args.begin() + 1, shuffle.data());
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  sawdash::bench::BudgetReporter reporter(benchmark::CreateDefaultDisplayReporter(),
                                          machineReadable ? stderr : stdout);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int missed = reporter.PrintBudgets();
  benchmark::Shutdown();
  const char* strict = std::getenv("SAWDASH_BENCH_STRICT");
  return missed > 0 && strict && std::string(strict) == "1" ? 1 : 0;
}
